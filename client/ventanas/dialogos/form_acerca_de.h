// The about box FormAcercaDe: the country's about picture, the window sized
// to it, centred the first time in a run and then where it was closed.
#pragma once

#include <QLabel>
#include <QWidget>

namespace cliente {

class FormAcercaDe : public QWidget {
    Q_OBJECT
public:
    explicit FormAcercaDe(QWidget* padre = nullptr);
    QLabel* grafico() const { return GraficoAcercaDe_; }

protected:
    void closeEvent(QCloseEvent* evento) override;

private:
    QLabel* GraficoAcercaDe_;
};

// Opens the box (not modal); an open one is brought forward.
FormAcercaDe* MostrarAcercaDe();

} // namespace cliente
