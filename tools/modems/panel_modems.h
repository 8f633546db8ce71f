// The modem control panel: the machine's modems with their properties (port,
// maximum speed, extra settings, log switch), adding and removing them, and
// a diagnostics page with the serial ports, the host device each is linked
// to, and the modem's own answers to the identification commands. Nothing is
// stored until the user accepts.
#pragma once

#include "modems.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTabWidget>
#include <QTreeWidget>
#include <map>
#include <vector>

class PanelModems : public QDialog {
    Q_OBJECT
public:
    // The host's serial devices are looked for in `dispositivos`.
    explicit PanelModems(std::filesystem::path dispositivos = "/dev");

    // Stores the modems and the port links; false (with a box) when a name
    // is missing or repeated or the registry refused a write.
    bool guardar();

    void agregar();
    void quitar();
    // Asks the modem on the port chosen on the diagnostics page.
    void masInformacion();

private:
    void mostrar(int indice);
    void recoger();
    void rellenarPuertos();
    void elegirPuerto();
    void elegirDispositivo(int indice);
    const modems::Modem* modemEnPuerto(const std::string& puerto) const;
    std::optional<std::filesystem::path> dispositivoDe(const std::string& puerto) const;

    std::filesystem::path dispositivos_;
    std::vector<modems::Modem> lista_;
    int actual_ = -1;
    // Port links chosen and not yet stored ("COM1" -> host device).
    std::map<std::string, std::filesystem::path> enlaces_;

    QTabWidget* hojas_;
    QListWidget* lstModems_;
    QPushButton* cmdQuitar_;
    QWidget* fraPropiedades_;
    QLineEdit* txtNombre_;
    QLineEdit* txtFabricante_;
    QLineEdit* txtModelo_;
    QComboBox* cmbPuerto_;
    QComboBox* cmbVelocidad_;
    QLineEdit* txtInicializacion_;
    QCheckBox* chkRegistro_;

    QTreeWidget* lstPuertos_;
    QComboBox* cmbDispositivo_;
    QPushButton* cmdInformacion_;
    QLabel* lblDiagnostico_;
    QTreeWidget* lstRespuestas_;
};
