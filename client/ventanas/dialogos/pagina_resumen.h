// The session-log viewer's second page, "Resumen": what the log's calls add
// up to in a month (the accounts of the session core, cuentas.h), one row a
// connection and a total, the bars of each day's line time, the month
// chooser, the tariff and budget dialogs, and the month's CSV, the same as
// "mirasol-marcar resumen --csv" gives for that month.
#pragma once

#include "cuentas.h"

#include <QWidget>
#include <array>
#include <cstdint>
#include <optional>
#include <string>

class QComboBox;
class QLabel;
class QPushButton;
class QTreeWidget;

namespace cliente {

class GraficoDias;

class PaginaResumen : public QWidget {
    Q_OBJECT
public:
    explicit PaginaResumen(QWidget* padre = nullptr);

    // Reads the log again, in one pass, when it changed since the last
    // reading; `siempre`: in any case (the page shown, a tariff changed).
    void refrescar(bool siempre = false);

    // ---- state the tests look at
    // Passes over the log so far.
    int lecturas() const { return lecturas_; }
    // The month shown.
    int anio() const { return anio_; }
    int mes() const { return mes_; }
    // The connection the selected row names; empty for the total row.
    std::string conexionElegida() const;
    const sesion::Cuentas* cuentas() const { return cuentas_ ? &*cuentas_ : nullptr; }

    // The month's rows as CSV, as "Exportar..." writes them.
    std::string csvDelMes() const;
    void exportar();
    void abrirTarifa();
    void abrirPresupuesto();

    // The controls.
    QLabel* lblMes;
    QComboBox* ComboMes;
    QTreeWidget* ListaTotales;
    QLabel* lblGrafico;
    GraficoDias* Grafico;
    QLabel* lblAviso;
    QPushButton *cmdTarifa, *cmdPresupuesto, *cmdExportar;

private:
    // What identifies a state of the log file: its header's numbers and the
    // time of its last write.
    struct Firma {
        bool existe = false;
        std::array<uint32_t, 3> cabecera{};
        int64_t escrito = 0;
        bool operator==(const Firma&) const = default;
    };
    Firma firmaActual() const;
    void llenarMeses();
    void mostrarMes();
    void mostrarGrafico();
    void elegirMes(int indice);

    std::optional<sesion::Cuentas> cuentas_;
    std::optional<Firma> firma_;
    std::string error_; // why the log could not be read (Windows-1252), empty when it could
    int lecturas_ = 0;
    int anio_ = 0, mes_ = 0;
    bool llenando_ = false;
};

} // namespace cliente
