// The status bars of fixed panels.
#include "comun/barra_estado.h"

#include "comun/convenciones.h"
#include "comun/twips.h"

#include <algorithm>

namespace cliente {
namespace {

// Twips a panel's text keeps free beside its frame and indent.
constexpr int HOLGURA_TEXTO = 120;

} // namespace

// The per-panel vectors grow together, so one index serves them all. The -1 matches no real width,
// which makes the first fijarTexto fit its text even when that text is empty.
BarraEstado::BarraEstado(const QString& nombre, std::vector<int> anchosTwips, QWidget* padre)
    : QWidget(padre) {
    setObjectName(nombre);
    for (size_t i = 0; i < anchosTwips.size(); ++i) {
        auto* p = new QLabel(this);
        p->setObjectName(nombre + QStringLiteral("Panel%1").arg(i + 1));
        p->setFrameStyle(QFrame::Panel | QFrame::Sunken);
        p->setIndent(2);
        p->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        paneles_.push_back(p);
        textos_.emplace_back();
        largos_.emplace_back();
        ajustadoA_.push_back(-1);
        anchos_.push_back(aPixeles(anchosTwips[i]));
    }
}

int BarraEstado::anchoDiseno() const {
    int total = 0;
    for (int a : anchos_)
        total += a;
    return total;
}

// Never more than the design width, which a panel showing a pixmap takes whole.
int BarraEstado::necesario(size_t i) const {
    QLabel* p = paneles_[i];
    if (!p->pixmap().isNull())
        return anchos_[i];
    // Longer here means more characters, not more pixels.
    QString t = largos_[i].size() > textos_[i].size() ? largos_[i] : textos_[i];
    auto it = anchosTexto_.constFind(t);
    if (it == anchosTexto_.constEnd())
        it = anchosTexto_.insert(t, p->fontMetrics().horizontalAdvance(t));
    int w = *it + 2 * p->frameWidth() + p->indent() + aPixeles(HOLGURA_TEXTO);
    return std::min(w, anchos_[i]);
}

int BarraEstado::anchoNecesario() const {
    int total = 0;
    for (size_t i = 0; i < paneles_.size(); ++i)
        total += necesario(i);
    return total;
}

void BarraEstado::fijarTextoMasLargo(int n, const QString& texto) {
    largos_.at(n - 1) = texto;
}

void BarraEstado::fijarTexto(int n, const QString& t) {
    QLabel* p = panel(n);
    // The width counts too: an unchanged text must be fitted again after its panel was resized.
    if (textos_.at(n - 1) == t && ajustadoA_.at(n - 1) == p->width())
        return;
    bool otro = textos_.at(n - 1) != t;
    textos_.at(n - 1) = t;
    ajustadoA_.at(n - 1) = p->width();
    QString ajustado = AjustarTexto(p->fontMetrics(), t, aTwips(p->width()));
    if (p->text() != ajustado)
        p->setText(ajustado);
    // A refit to a new width alone emits nothing.
    if (otro)
        emit textoCambiado(n, t);
}

void BarraEstado::disponer(int ancho) {
    const int diseno = anchoDiseno(), minimo = anchoNecesario();
    int x = 0;
    for (size_t i = 0; i < paneles_.size(); ++i) {
        int w = anchos_[i];
        // Between minimum and design width, each panel gets its need plus a proportional part of
        // the surplus. With design 300, minimum 200 and ancho 250, a panel of 100 needing 60 gets
        // 60 + 50 * 40 / 100 = 80.
        if (ancho < diseno && ancho >= minimo)
            w = necesario(i) +
                (ancho - minimo) * (anchos_[i] - necesario(i)) / std::max(1, diseno - minimo);
        else if (ancho < minimo)
            w = necesario(i) * ancho / std::max(1, minimo);
        // The last panel takes what is left, absorbing the pixels lost to integer division and any
        // width beyond the design.
        if (i + 1 == paneles_.size())
            w = std::max(0, ancho - x);
        paneles_[i]->setGeometry(x, 0, w, height());
        x += w;
        // Runs after setGeometry because fijarTexto reads the panel's new width. Pixmap panels are
        // skipped, since setting a text on a QLabel would replace the picture.
        if (paneles_[i]->pixmap().isNull())
            fijarTexto(static_cast<int>(i) + 1, textos_[i]);
    }
}

} // namespace cliente
