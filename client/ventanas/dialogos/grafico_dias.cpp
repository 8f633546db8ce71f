// The bars of a month's line time.
#include "dialogos/grafico_dias.h"

#include <QPainter>
#include <QPalette>
#include <algorithm>
#include <cmath>
#include <span>

namespace cliente {
namespace {

constexpr int MARCA = 3;  // length of a scale mark, pixels
constexpr int HUECO = 3;  // between a mark and its number, pixels
constexpr int MARCAS = 5; // at most this many steps up the scale

const QColor BARRA(0, 0, 128);
const QColor REJILLA(192, 192, 192);

// A duration as the accessible description reads it: "1 h 5 min", "40 s".
QString duracion(uint64_t s) {
    if (s < 60)
        return QStringLiteral("%1 s").arg(s);
    uint64_t minutos = (s + 30) / 60;
    if (minutos < 60)
        return QStringLiteral("%1 min").arg(minutos);
    return QStringLiteral("%1 h %2 min").arg(minutos / 60).arg(minutos % 60);
}

} // namespace

GraficoDias::GraficoDias(QWidget* padre) : QFrame(padre) {
    setFrameStyle(QFrame::Panel | QFrame::Sunken);
    setLineWidth(2);
    setAutoFillBackground(true);
    QPalette p = palette();
    p.setColor(QPalette::Window, Qt::white);
    setPalette(p);
    escala_ = escalaPara(0);
}

GraficoDias::Escala GraficoDias::escalaPara(uint64_t maximo) {
    // Minutes up to two hours, hours above; an empty month still shows a
    // scale of ten minutes.
    Escala e;
    e.unidad = maximo <= 7200 ? 60 : 3600;
    uint64_t valor =
        std::max<uint64_t>((maximo + e.unidad - 1) / e.unidad, e.unidad == 60 ? 10 : 1);
    static const uint64_t PASOS_MINUTOS[] = {1, 2, 5, 10, 15, 20, 30};
    static const uint64_t PASOS_HORAS[] = {1, 2, 3, 4, 6, 12, 24};
    e.paso = 0;
    for (uint64_t p : e.unidad == 60 ? std::span<const uint64_t>(PASOS_MINUTOS)
                                     : std::span<const uint64_t>(PASOS_HORAS))
        if (e.paso == 0 && (valor + p - 1) / p <= MARCAS)
            e.paso = p;
    // A call counts whole on the day it started, so a day may hold more
    // than a day's hours: whole days, doubled until they fit.
    for (uint64_t p = 48; e.paso == 0; p *= 2)
        if ((valor + p - 1) / p <= MARCAS)
            e.paso = p;
    e.tope = (valor + e.paso - 1) / e.paso * e.paso;
    return e;
}

void GraficoDias::fijarDias(std::vector<uint64_t> segundos) {
    segundos_ = std::move(segundos);
    uint64_t maximo = 0;
    for (uint64_t s : segundos_)
        maximo = std::max(maximo, s);
    escala_ = escalaPara(maximo);
    // What a screen reader says of the bars: the days with time.
    QStringList dias;
    for (size_t d = 0; d < segundos_.size(); ++d)
        if (segundos_[d] > 0)
            dias << QString::fromUtf8("día %1: %2").arg(d + 1).arg(duracion(segundos_[d]));
    setAccessibleDescription(dias.isEmpty() ? QString::fromUtf8("Ningún día con llamadas.")
                                            : dias.join(QStringLiteral("; ")) + QLatin1Char('.'));
    update();
}

QRect GraficoDias::area() const {
    QFontMetrics m = fontMetrics();
    int numeros = m.horizontalAdvance(QString::number(escala_.tope));
    QRect r = contentsRect();
    // Above: the unit's name; to the left: the scale's numbers and marks;
    // below: the marks and the day numbers.
    return r.adjusted(4 + numeros + HUECO + MARCA, m.height() + m.height() / 2, -8,
                      -(MARCA + HUECO + m.height()));
}

std::vector<int> GraficoDias::diasRotulados() const {
    int n = static_cast<int>(segundos_.size());
    std::vector<int> dias;
    if (n == 0)
        return dias;
    double hueco = area().width() / double(n);
    int ancho = fontMetrics().horizontalAdvance(QStringLiteral("30")) + 4;
    int cada = hueco >= ancho ? 1 : 2 * hueco >= ancho ? 2 : 5;
    for (int d = 1; d <= n; ++d)
        if (cada < 5 ? (d - 1) % cada == 0 : d == 1 || d % 5 == 0)
            dias.push_back(d);
    return dias;
}

QSize GraficoDias::minimumSizeHint() const {
    QFontMetrics m = fontMetrics();
    return {m.horizontalAdvance(QStringLiteral("00")) * 20, m.height() * 6};
}

QSize GraficoDias::sizeHint() const {
    QFontMetrics m = fontMetrics();
    return {m.horizontalAdvance(QStringLiteral("00")) * 31, m.height() * 9};
}

void GraficoDias::paintEvent(QPaintEvent* evento) {
    QFrame::paintEvent(evento);
    QPainter p(this);
    QFontMetrics m = fontMetrics();
    QRect a = area();
    if (a.width() <= 0 || a.height() <= 0)
        return;
    p.setPen(palette().color(QPalette::WindowText));
    QRect dentro = contentsRect();
    p.drawText(QRect(dentro.left() + 4, dentro.top() + 1, dentro.width() - 8, m.height()),
               Qt::AlignLeft | Qt::AlignTop,
               escala_.unidad == 60 ? QStringLiteral("minutos") : QStringLiteral("horas"));

    // The scale: marks, their numbers and the grid behind the bars.
    auto alturaDe = [&](double valor) {
        return a.bottom() -
               static_cast<int>(std::lround(a.height() * valor / double(escala_.tope)));
    };
    for (uint64_t v = 0; v <= escala_.tope; v += escala_.paso) {
        int y = alturaDe(double(v));
        if (v > 0) {
            p.setPen(QPen(REJILLA, 1, Qt::DotLine));
            p.drawLine(a.left() + 1, y, a.right(), y);
        }
        p.setPen(palette().color(QPalette::WindowText));
        p.drawLine(a.left() - MARCA, y, a.left(), y);
        QRect numero(dentro.left(), y - m.height() / 2, a.left() - MARCA - HUECO - dentro.left(),
                     m.height());
        p.drawText(numero, Qt::AlignRight | Qt::AlignVCenter, QString::number(v));
    }

    // The bars, one in each day's share of the width.
    int n = static_cast<int>(segundos_.size());
    double hueco = n > 0 ? a.width() / double(n) : 0;
    int margen = hueco >= 6 ? 1 : 0;
    for (int d = 0; d < n; ++d) {
        if (segundos_[size_t(d)] == 0)
            continue;
        int x0 = a.left() + 1 + static_cast<int>(std::lround(d * hueco)) + margen;
        int x1 = a.left() + static_cast<int>(std::lround((d + 1) * hueco)) - margen;
        double valor = segundos_[size_t(d)] / double(escala_.unidad);
        int y = std::min(alturaDe(valor), a.bottom() - 1); // a second still shows
        p.fillRect(QRect(QPoint(x0, y), QPoint(std::max(x0, x1 - 1), a.bottom() - 1)), BARRA);
    }

    // The axes over the bars, the day marks and numbers under them.
    p.setPen(palette().color(QPalette::WindowText));
    p.drawLine(a.left(), a.top(), a.left(), a.bottom());
    p.drawLine(a.left(), a.bottom(), a.right(), a.bottom());
    for (int d : diasRotulados()) {
        int centro = a.left() + static_cast<int>(std::lround((d - 0.5) * hueco));
        p.drawLine(centro, a.bottom(), centro, a.bottom() + MARCA);
        QRect numero(centro - 20, a.bottom() + MARCA + 1, 40, m.height());
        p.drawText(numero, Qt::AlignHCenter | Qt::AlignTop, QString::number(d));
    }
}

} // namespace cliente
