// The baseline of ventana_bench: a bare Qt Widgets program that links
// nothing of the project's, one main window with one label, which notes its
// first paint as mirasol.exe does ($MIRASOL_PRIMERA_PINTURA: the host's
// monotonic clock, nanoseconds, appended to the file).
#include <QApplication>
#include <QEvent>
#include <QLabel>
#include <QMainWindow>
#include <cstdlib>
#include <ctime>
#include <fcntl.h>
#include <string>
#include <unistd.h>

namespace {

class PrimeraPintura : public QObject {
public:
    bool eventFilter(QObject*, QEvent* evento) override {
        if (evento->type() != QEvent::Paint || anotada_)
            return false;
        anotada_ = true;
        const char* fichero = std::getenv("MIRASOL_PRIMERA_PINTURA");
        if (!fichero || !*fichero)
            return false;
        timespec ahora{};
        ::clock_gettime(CLOCK_MONOTONIC, &ahora);
        std::string linea =
            std::to_string(static_cast<long long>(ahora.tv_sec) * 1000000000LL + ahora.tv_nsec) +
            "\n";
        int fd = ::open(fichero, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
        if (fd >= 0) {
            [[maybe_unused]] ssize_t escritos = ::write(fd, linea.data(), linea.size());
            ::close(fd);
        }
        return false;
    }

private:
    bool anotada_ = false;
};

} // namespace

int main(int argc, char** argv) {
    QApplication aplicacion(argc, argv);
    QMainWindow ventana;
    ventana.setWindowTitle(QStringLiteral("Base"));
    ventana.setCentralWidget(new QLabel(QStringLiteral("Mirasol")));
    PrimeraPintura aviso;
    ventana.installEventFilter(&aviso);
    ventana.show();
    return QApplication::exec();
}
