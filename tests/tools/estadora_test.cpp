// The connection-status window: its title and figures, and its end when the
// process that started it is gone.
#include "aplicacion_qt.h"
#include "espera.h"
#include "maquina.h"
#include "ventana_estado.h"

#include <chrono>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace {

TEST(VentanaEstado, TitleDurationAndSpeed) {
    aplicacionQt();
    VentanaEstado v("Conexi\xF3n", 33600);
    EXPECT_EQ(v.windowTitle(), QString::fromUtf8("Conectado a Conexión"));
    EXPECT_EQ(v.duracion(), "00:00:00");
    auto* velocidad = v.findChild<QLabel*>("lblVelocidad");
    ASSERT_TRUE(velocidad);
    EXPECT_EQ(velocidad->text(), "33.600 bps");
    EXPECT_EQ(VentanaEstado("x", 0).findChild<QLabel*>("lblVelocidad")->text(), "desconocida");
}

TEST(VentanaEstado, EndsWhenTheProcessThatStartedItIsGone) {
    // Orphans come to us, so that we can wait for the window's end.
    ASSERT_EQ(::prctl(PR_SET_CHILD_SUBREAPER, 1), 0);
    int tubo[2];
    ASSERT_EQ(::pipe(tubo), 0);
    // Only async-signal-safe calls after the fork: the text is made before.
    std::string programa = prueba::programa("estadora.exe");
    char yo[16] = "--padre-aqui";
    char* args[] = {programa.data(), const_cast<char*>("--padre"), yo,
                    const_cast<char*>("---mirasol---"), nullptr};
    ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    pid_t padre = ::fork();
    if (padre == 0) {
        pid_t mio = ::getpid();
        int n = 0;
        for (pid_t p = mio; p > 0; p /= 10)
            ++n;
        yo[n] = 0;
        for (pid_t p = mio; p > 0; p /= 10)
            yo[--n] = char('0' + p % 10);
        pid_t ventana = 0;
        if (::posix_spawn(&ventana, programa.c_str(), nullptr, nullptr, args, environ) != 0)
            ::_exit(1);
        [[maybe_unused]] auto escrito = ::write(tubo[1], &ventana, sizeof ventana);
        ::usleep(500 * 1000); // long enough for the window to watch us
        ::_exit(::waitpid(ventana, nullptr, WNOHANG) == 0 ? 0 : 2);
    }
    pid_t ventana = 0;
    ASSERT_EQ(::read(tubo[0], &ventana, sizeof ventana), ssize_t(sizeof ventana));
    int estadoPadre = -1;
    ASSERT_EQ(::waitpid(padre, &estadoPadre, 0), padre);
    EXPECT_EQ(WEXITSTATUS(estadoPadre), 0) << "the window did not wait for its parent";
    int estado = -1;
    prueba::esperarCondicion([&] { return ::waitpid(ventana, &estado, WNOHANG) != 0; }, 5000);
    if (estado == -1)
        ::kill(ventana, SIGKILL);
    ASSERT_NE(estado, -1) << "the window outlived its parent";
    EXPECT_TRUE(WIFEXITED(estado) && WEXITSTATUS(estado) == 0);
    ::close(tubo[0]);
    ::close(tubo[1]);
}

} // namespace
