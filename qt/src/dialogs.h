// Inside the adapter: the Qt provider of the machine's boxes and file dialog.
#pragma once

#include "platform/interaction.h"

namespace qtadapter {

platform::interaction::Provider* qtProvider();

} // namespace qtadapter
