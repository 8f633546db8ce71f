// The please-wait window FrmEspera: a caller sets the wait text, opens the
// window (not modal), does its work letting messages run, and closes it.
#pragma once

#include <QLabel>
#include <QString>
#include <QWidget>

namespace cliente {

class FrmEspera : public QWidget {
    Q_OBJECT
public:
    explicit FrmEspera(const QString& texto, QWidget* padre = nullptr);
    QLabel* etiqueta() const { return Label1_; }

private:
    QLabel* Label1_;
};

// The text the window shows when it is next opened.
void FijarTextoEspera(const QString& texto);
// Opens the window with the wait text (closing one already open first);
// CerrarEspera closes it. EsperaAbierta gives the open one, or null.
FrmEspera* AbrirEspera();
void CerrarEspera();
FrmEspera* EsperaAbierta();

} // namespace cliente
