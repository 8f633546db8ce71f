// BarraEstado: a status bar of fixed panels (the main window's Estado and
// Reloj, the session-log viewer's), whose texts are fitted to the panels'
// widths with "...".
#pragma once

#include <QHash>
#include <QLabel>
#include <QString>
#include <QWidget>
#include <vector>

namespace cliente {

// A status bar of fixed panels (Estado, Reloj).
class BarraEstado : public QWidget {
    Q_OBJECT
public:
    BarraEstado(const QString& nombre, std::vector<int> anchosTwips, QWidget* padre);
    QLabel* panel(int n) const { return paneles_.at(n - 1); } // 1-based, as the system counts
    // The panels' texts fitted to their widths (full texts kept).
    void fijarTexto(int n, const QString& texto);
    QString texto(int n) const { return textos_.at(n - 1); }
    int anchoDiseno() const;
    // The least width that shows every panel's longest text whole.
    int anchoNecesario() const;
    // Lays the panels out in `ancho` pixels: the design widths when they
    // fit, else what each panel's text needs and the rest shared out.
    void disponer(int ancho);
    // The longest text a panel shows (the width it needs).
    void fijarTextoMasLargo(int n, const QString& texto);

signals:
    // A panel was given another text (its full text, before fitting).
    void textoCambiado(int n, const QString& texto);

private:
    int necesario(size_t i) const;
    std::vector<QString> largos_;
    std::vector<int> ajustadoA_;              // the width each panel's text was fitted to
    mutable QHash<QString, int> anchosTexto_; // measured texts (shaping is costly)
    std::vector<QLabel*> paneles_;
    std::vector<QString> textos_;
    std::vector<int> anchos_; // pixels
};

} // namespace cliente
