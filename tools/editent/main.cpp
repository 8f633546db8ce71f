// editent.exe "<entry name>": exit code 0 when the user accepted (the entry
// is stored), 1 when not.
#include "editor_entrada.h"
#include "qtadapter/adapter.h"

#include <QApplication>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    qtadapter::applyClassicLook();
    if (argc < 2)
        return 1;
    EditorEntrada editor(argv[1]);
    return editor.exec() == QDialog::Accepted ? 0 : 1;
}
