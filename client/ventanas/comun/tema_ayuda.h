// Help topics of the dialogs: every window and control carries a topic
// number, and F1 opens that topic of a help file in the help viewer.
#pragma once

#include <string>

class QWidget;

namespace cliente {

void FijarTemaAyuda(QWidget* control, int tema);
// Starts the help viewer on the control's topic of `fichero` (the
// application help file when empty); nothing when it has no topic.
void AbrirTemaAyuda(const QWidget* control, const std::string& fichero = {});

} // namespace cliente
