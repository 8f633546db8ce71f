// FormSelConexion, the connection chooser: the connections that a command
// may act on (by its title), with their icon, provider, user and number.
#pragma once

#include "comun/convenciones.h"

#include <QListWidget>
#include <QPushButton>
#include <QTreeWidget>
#include <string>
#include <vector>

namespace cliente {

class FormSelConexion : public DialogoConfiguracion {
    Q_OBJECT
public:
    explicit FormSelConexion(const QString& titulo, QWidget* padre = nullptr);
    // The chosen names in list order (one unless the title allows several);
    // empty after Cancelar.
    const std::vector<std::string>& elegidas() const { return elegidas_; }

    QTreeWidget* ListaConexiones;
    QPushButton* cmdAceptar;
    QPushButton* cmdCancelar;

private:
    void aceptar();
    std::vector<std::string> elegidas_;
};

// The help topic of a chooser of this title.
int TemaAyudaSelector(const QString& titulo);

// The connections that a chooser of this title lists, in store order.
std::vector<std::string> ConexionesParaTitulo(const QString& titulo);

// Shows the chooser modally: the chosen connection as the workflows take it
// (one name; with several, each name followed by a NUL character), empty
// after Cancelar.
std::string ElegirConexion(const QString& titulo);

// The names of a chosen connection ("a\0b\0" or "a").
std::vector<std::string> SepararElegidas(const std::string& elegida);

} // namespace cliente
