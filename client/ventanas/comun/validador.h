// What the text boxes of the dialogs let through: characters that
// Windows-1252 holds, no control characters (below 0x20, DEL, and the C1
// controls of the unassigned bytes; the stored formats use 0x01 as a
// separator and 0 as a terminator, and a terminator would act on them),
// none of the characters that a field's format reserves, and at most the
// field's length.
#pragma once

#include <QValidator>

class QLineEdit;

namespace cliente {

class ValidadorMaquina : public QValidator {
    Q_OBJECT
public:
    // `prohibidos`: characters the field may not hold besides the above.
    explicit ValidadorMaquina(QString prohibidos = {}, QObject* padre = nullptr);
    State validate(QString& texto, int& posicion) const override;

private:
    QString prohibidos_;
};

// The box holds at most `maximo` characters (one byte each in the machine)
// and only what ValidadorMaquina lets through.
void LimitarCampo(QLineEdit* campo, int maximo, const QString& prohibidos = {});

} // namespace cliente
