// The about box FormAcercaDe: the country's about picture, the window sized
// to it, centred the first time in a run and then where it was closed;
// Escape closes it.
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
    void showEvent(QShowEvent* evento) override;
    void closeEvent(QCloseEvent* evento) override;

private:
    QLabel* GraficoAcercaDe_;
    bool situada_ = false;
};

// Opens the box (not modal); an open one is brought forward.
FormAcercaDe* MostrarAcercaDe();

} // namespace cliente
