// Inside the adapter: the Qt provider and the conversions of machine texts.
#pragma once

#include "platform/interaction.h"

#include <QString>
#include <string>
#include <string_view>

namespace qtadapter {

platform::interaction::Provider* qtProvider();

QString fromMachine(std::string_view cp1252);
std::string toMachine(const QString& text);

} // namespace qtadapter
