// Input limits of the text boxes.
#include "comun/validador.h"

#include "comun/textos_interfaz.h"

#include <QLineEdit>

namespace cliente {

ValidadorMaquina::ValidadorMaquina(QString prohibidos, QObject* padre)
    : QValidator(padre), prohibidos_(std::move(prohibidos)) {}

QValidator::State ValidadorMaquina::validate(QString& texto, int&) const {
    // The C1 controls are what Windows-1252's unassigned bytes become: a
    // terminal acts on them as on the others.
    for (QChar c : texto)
        if (c.unicode() < 0x20 || (c.unicode() >= 0x7F && c.unicode() <= 0x9F) ||
            prohibidos_.contains(c))
            return Invalid;
    std::string maquina;
    return aMaquina(texto, &maquina) ? Acceptable : Invalid;
}

void LimitarCampo(QLineEdit* campo, int maximo, const QString& prohibidos) {
    campo->setMaxLength(maximo);
    campo->setValidator(new ValidadorMaquina(prohibidos, campo));
}

} // namespace cliente
