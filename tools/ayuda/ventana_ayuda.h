// The help window: the contents of the ".cnt", the index and a word search on
// the left, the topic on the right, and the back button; and the pop-up
// window of what's-this help. A document that cannot be read is said so in
// the window itself.
#pragma once

#include "documento_ayuda.h"

#include <QFrame>
#include <QMainWindow>
#include <filesystem>
#include <optional>
#include <vector>

class QLineEdit;
class QListWidget;
class QPushButton;
class QTabWidget;
class QTextBrowser;
class QTreeWidget;

namespace ayuda {

// The topic as rich text for a QTextBrowser; links are "tema:N".
QString htmlDeTema(const Tema& tema);

class VentanaAyuda : public QMainWindow {
    Q_OBJECT
public:
    // Reads `documento` (a host path; `nombre` is how the user named it) and
    // its ".cnt" beside it, and opens at `tema` (0: the contents).
    VentanaAyuda(const std::filesystem::path& documento, const QString& nombre, uint32_t tema = 0);

    bool leido() const { return documento_.has_value(); }
    // The topic shown, 0 when none (the document is damaged, or the number
    // asked for does not exist).
    uint32_t temaActual() const { return actual_; }
    void mostrarTema(uint32_t numero);
    void atras();
    void buscarPalabras(const QString& palabras);

private:
    void construir();
    void llenarContenido();
    void llenarIndice(const std::filesystem::path& fichero);
    void mostrarMensaje(const QString& texto);
    void irA(uint32_t numero, bool recordar);

    std::optional<Documento> documento_;
    std::optional<Contenido> contenido_;
    std::vector<Clave> claves_;
    std::vector<uint32_t> historial_;
    uint32_t actual_ = 0;

    QTabWidget* paneles_ = nullptr;
    QTreeWidget* arbol_ = nullptr;
    QLineEdit* filtroIndice_ = nullptr;
    QListWidget* listaIndice_ = nullptr;
    QLineEdit* palabras_ = nullptr;
    QListWidget* encontrados_ = nullptr;
    QTextBrowser* texto_ = nullptr;
    QPushButton* atras_ = nullptr;
};

// The pop-up of one topic: it closes itself at the next click anywhere or key.
class VentanaEmergente : public QFrame {
    Q_OBJECT
public:
    VentanaEmergente(const std::filesystem::path& documento, uint32_t tema);
    QString texto() const;

protected:
    bool eventFilter(QObject* objeto, QEvent* evento) override;
    void showEvent(QShowEvent* evento) override;
    void keyPressEvent(QKeyEvent* evento) override;
    void mousePressEvent(QMouseEvent* evento) override;

private:
    QTextBrowser* texto_ = nullptr;
};

} // namespace ayuda
