// The phonebook-entry editor: which dial-up device the entry uses and
// whether a dropped line is redialled. Everything else of the entry is kept
// as it was. Accepting stores the entry.
#pragma once

#include "phonebook.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <string>
#include <vector>

class EditorEntrada : public QDialog {
    Q_OBJECT
public:
    // `nombre` is the entry's name (Windows-1252). A missing entry starts blank.
    explicit EditorEntrada(const std::string& nombre);

    // Stores the entry; false (after telling the user) when it cannot.
    bool guardar();

private:
    std::string nombre_;
    platform::ras::phonebook::Stored entrada_;
    std::vector<platform::ras::phonebook::DialDevice> dispositivos_;
    QComboBox* cmbDispositivo_;
    QCheckBox* chkRemarcar_;
};
