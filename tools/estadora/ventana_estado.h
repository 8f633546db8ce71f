// The connection-status window: "Conectado a <entry>", the time connected
// and the line speed. It lives while the line is up: the dial-up stand-in
// ends it when the line is released, and it ends by itself when the process
// that dialled is gone.
#pragma once

#include <QElapsedTimer>
#include <QLabel>
#include <QSocketNotifier>
#include <QTimer>
#include <QWidget>

class VentanaEstado : public QWidget {
    Q_OBJECT
public:
    // `entrada` is the entry's name as Windows-1252 bytes; `velocidad` the
    // rate in bits per second (0 when the modem gave none).
    VentanaEstado(const QByteArray& entrada, uint32_t velocidad);

    // Watches process `padre` and quits the application when it ends; false
    // when it cannot be watched (it is gone already).
    bool vigilarPadre(int padre);

    QString duracion() const;

private:
    void actualizar();

    QLabel* lblDuracion_;
    QLabel* lblVelocidad_;
    QElapsedTimer desde_;
    QTimer reloj_;
    QSocketNotifier* padre_ = nullptr;
};
