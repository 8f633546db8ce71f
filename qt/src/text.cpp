// Texts between the machine and Qt.
#include "qtadapter/text.h"

#include "platform/encoding.h"

namespace qtadapter {

QString fromMachine(std::string_view cp1252) {
    return QString::fromStdString(platform::encoding::toUtf8(cp1252));
}

std::string toMachine(const QString& text) {
    return platform::encoding::fromUtf8(text.toStdString());
}

} // namespace qtadapter
