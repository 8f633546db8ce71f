// The conventions that every dialog of the program follows: centred the
// first time in a run and then where it was last closed, the
// settings-dialog-open flag, the pointer convention, the minimum size,
// enabling, and text fitting with "...". Lengths are twips.
#pragma once

#include <QDialog>
#include <QString>
#include <QTimer>

class QFontMetrics;
class QAction;
class QPushButton;

namespace cliente {

// Centres the window on its screen.
void CentrarVentana(QWidget* ventana);

// One tick of the pointer convention: the screen's pointer is no-drop while
// the mouse is outside the dialog (or the dialog is disabled, or blocked by
// a box or the file dialog), the default while it is inside.
void ControlarPuntero(QWidget* dialogo);

// Makes the window at least this size, moving it back onto the screen when
// it would otherwise stick out on the right or at the bottom.
void LimitarTamano(QWidget* ventana, int altoMinimo, int anchoMinimo);

// Text width in twips with the font of the metrics.
int AnchoTexto(const QFontMetrics& metrica, const QString& texto);
// The text, or its longest prefix followed by "..." that fits in `ancho` -
// 59 twips; empty when not even "..." fits.
QString AjustarTexto(const QFontMetrics& metrica, const QString& texto, int ancho);

// A push button with the control name `nombre` and its text (UTF-8 in the
// sources, "&" before the access key).
QPushButton* CrearBoton(QWidget* padre, const char* nombre, const char* texto);

// Changes the control or item only when its state differs.
void Habilitar(QWidget* control, bool habilitado);
void Habilitar(QAction* elemento, bool habilitado);

// Position kept for the run: shows the window centred the first time, at
// its last closing position afterwards. `nombre` names the dialog.
void SituarDialogo(QWidget* dialogo, const QString& nombre);
void RecordarPosicion(QWidget* dialogo, const QString& nombre);
// Forgets every position (a new run, for the tests).
void OlvidarPosiciones();

// The settings-dialog-open flag read by the main window.
bool DialogoConfiguracionAbierto();
void FijarDialogoConfiguracion(bool abierto);

// A settings dialog: a fixed dialog border (the close box alone; its size
// fixed when first shown), sets the flag while it is open, keeps its
// position for the run, runs the pointer convention every 100 ms (its timer
// Timer1) and puts the default pointer back when it closes.
class DialogoConfiguracion : public QDialog {
    Q_OBJECT
public:
    explicit DialogoConfiguracion(QWidget* padre = nullptr);

protected:
    void showEvent(QShowEvent* evento) override;
    void done(int resultado) override;
    void closeEvent(QCloseEvent* evento) override;

private:
    void cerrado();
    QTimer* timer1_;
    bool abierto_ = false;
};

} // namespace cliente
