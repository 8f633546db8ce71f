// GraficoDias: the bars of a month's line time, one a day, on the white
// ground of a sunken panel as the system's list views have: the day numbers
// under the bars, a scale of minutes (or of hours for longer days) beside
// them, in the window's own 8-point font.
#pragma once

#include <QFrame>
#include <QString>
#include <cstdint>
#include <vector>

namespace cliente {

class GraficoDias : public QFrame {
    Q_OBJECT
public:
    explicit GraficoDias(QWidget* padre = nullptr);

    // The line time of each day, in seconds (index 0 is day 1).
    void fijarDias(std::vector<uint64_t> segundos);
    const std::vector<uint64_t>& dias() const { return segundos_; }

    // The scale as drawn: its unit in seconds (60 or 3600), the step between
    // its marks and its top, both in that unit.
    struct Escala {
        uint64_t unidad = 60, paso = 1, tope = 1;
    };
    static Escala escalaPara(uint64_t maximo);
    Escala escala() const { return escala_; }
    // Which day numbers are written under the bars (1-based): every day, every
    // other day, or every fifth, as many as the width allows.
    std::vector<int> diasRotulados() const;

    QSize minimumSizeHint() const override;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* evento) override;

private:
    // The plotting area inside the frame and the scale's margins.
    QRect area() const;
    std::vector<uint64_t> segundos_;
    Escala escala_;
};

} // namespace cliente
