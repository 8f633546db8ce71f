// Help topics of the windows: every window and control carries a topic
// number, and F1 opens that topic of a help file in the help viewer.
#pragma once

#include <string>

class QWidget;

namespace cliente {

void FijarTemaAyuda(QWidget* control, int tema);
// The topic of the control, or of the nearest window around it that has
// one; 0 when none has.
int TemaAyudaDe(const QWidget* control);
// Starts the help viewer on the control's topic of `fichero` (the
// application help file when empty); nothing when it has no topic.
void AbrirTemaAyuda(const QWidget* control, const std::string& fichero = {});

// Gives the window its topic and makes F1, anywhere in it, open the topic
// of the control that has the focus (the window's when that one has none of
// its own). `fichero` is a help file of the program directory; empty: the
// application help file at the moment F1 is pressed, which a dialog may
// have switched.
void AyudaConF1(QWidget* ventana, int tema, const std::string& fichero = {});

} // namespace cliente
