/*
 * Shows how long a connection has lasted and its speed, and ends the program when a given parent
 * process ends. A timer refreshes the duration once a second from a clock started in the
 * constructor. Watching the parent is separate: vigilarPadre ties a process descriptor to Qt's
 * event loop, so nothing has to poll for it.
 */
#include "ventana_estado.h"

#include "platform/descriptor.h"
#include "platform/encoding.h"

#include <QApplication>
#include <QGridLayout>
#include <QLocale>
#include <algorithm>
#include <signal.h>
#include <sys/syscall.h>
#include <unistd.h>

VentanaEstado::VentanaEstado(const QByteArray& entrada, uint32_t velocidad) {
    auto nombre = QString::fromStdString(platform::encoding::toUtf8(entrada.toStdString()));
    setWindowTitle(QStringLiteral("Conectado a ") + nombre);
    setObjectName("frmEstado");

    auto* rejilla = new QGridLayout(this);
    rejilla->addWidget(new QLabel(QStringLiteral("Duración:")), 0, 0);
    lblDuracion_ = new QLabel;
    lblDuracion_->setObjectName("lblDuracion");
    rejilla->addWidget(lblDuracion_, 0, 1);
    rejilla->addWidget(new QLabel(QStringLiteral("Velocidad:")), 1, 0);
    // A speed of 0 means it is not known. Digits are grouped the Spanish way: 33600 reads "33.600
    // bps".
    lblVelocidad_ = new QLabel(velocidad ? QLocale(QLocale::Spanish).toString(velocidad) + " bps"
                                         : QStringLiteral("desconocida"));
    lblVelocidad_->setObjectName("lblVelocidad");
    rejilla->addWidget(lblVelocidad_, 1, 1);
    rejilla->setColumnStretch(1, 1);
    // Wide enough for the whole title beside the frame's buttons.
    setMinimumWidth(std::max(300, fontMetrics().horizontalAdvance(windowTitle()) + 120));

    // The clock must run before actualizar reads it. The direct call fills the label at once, not
    // after the first second.
    desde_.start();
    actualizar();
    reloj_.setInterval(1000);
    connect(&reloj_, &QTimer::timeout, this, &VentanaEstado::actualizar);
    reloj_.start();
}

bool VentanaEstado::vigilarPadre(int padre) {
    // The descriptor is opened before the parent is checked. If getppid still gives `padre`
    // afterwards, the descriptor belongs to the real parent and not to a later process with the
    // same number.
    platform::UniqueFd fd(static_cast<int>(::syscall(SYS_pidfd_open, padre, 0)));
    // A parent that died before we looked has left us to another process.
    if (!fd || ::getppid() != padre)
        return false;
    // The notifier watches the descriptor for the rest of the program.
    padre_ = new QSocketNotifier(fd.release(), QSocketNotifier::Read, this);
    // A process descriptor becomes readable when its process ends, and that leaves the event loop.
    connect(padre_, &QSocketNotifier::activated, qApp, &QApplication::quit);
    return true;
}

QString VentanaEstado::duracion() const {
    return lblDuracion_->text();
}

void VentanaEstado::actualizar() {
    // Taken from the elapsed time and not by counting ticks, so late ticks add no error. 3725
    // seconds give 01:02:05, and the hours run on past 24.
    qint64 s = desde_.elapsed() / 1000;
    lblDuracion_->setText(QString::asprintf("%02lld:%02lld:%02lld", s / 3600, s / 60 % 60, s % 60));
}
