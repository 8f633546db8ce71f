// What applyClassicLook gives every program with windows (offscreen): the
// default button in its classic frame, Qt's own texts in Spanish, windows
// kept on the screen, and lists named by their labels.
#include "capturas.h"
#include "qtadapter/screen.h"

#include <QAccessible>
#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QTreeWidget>
#include <gtest/gtest.h>
#include <memory>

namespace {

// The colour of the button's pixels from its left edge inwards, halfway down.
std::vector<QRgb> bordeIzquierdo(QPushButton& boton, int cuantos) {
    QImage imagen = boton.grab().toImage();
    std::vector<QRgb> colores;
    for (int x = 0; x < cuantos; ++x)
        colores.push_back(imagen.pixel(x, imagen.height() / 2) & 0xFFFFFF);
    return colores;
}

TEST(Apariencia, ElBotonPredeterminadoLlevaElMarcoClasico) {
    aplicacionConAspecto();
    QDialog dialogo;
    auto* capa = new QHBoxLayout(&dialogo);
    auto* aceptar = new QPushButton("Aceptar");
    auto* cancelar = new QPushButton("Cancelar");
    capa->addWidget(aceptar);
    capa->addWidget(cancelar);
    aceptar->setDefault(true);
    dialogo.show();
    const QRgb negro = 0x000000, blanco = 0xFFFFFF, gris = 0xC0C0C0;
    // Black, then the white edge of the raised button.
    EXPECT_EQ(bordeIzquierdo(*aceptar, 2), (std::vector<QRgb>{negro, blanco}));
    // Room for the frame, then the raised edge.
    EXPECT_EQ(bordeIzquierdo(*cancelar, 2), (std::vector<QRgb>{gris, blanco}));
    // The default moves with the focus to another button, and its frame too.
    cancelar->setFocus();
    dialogo.activateWindow();
    cancelar->setDefault(true);
    EXPECT_EQ(bordeIzquierdo(*cancelar, 1), std::vector<QRgb>{negro});
    EXPECT_EQ(bordeIzquierdo(*aceptar, 1), std::vector<QRgb>{gris});
    capturar(dialogo, "boton_predeterminado");
}

TEST(Apariencia, LosTextosPropiosDeQtEnCastellano) {
    aplicacionConAspecto();
    QLineEdit campo("texto");
    std::unique_ptr<QMenu> menu(campo.createStandardContextMenu());
    QStringList acciones;
    for (QAction* a : menu->actions())
        if (!a->isSeparator())
            acciones << a->text().section(QLatin1Char('\t'), 0, 0);
    EXPECT_EQ(acciones, (QStringList{"&Deshacer", "&Rehacer", "Cor&tar", "&Copiar", "&Pegar",
                                     "Borrar", "Seleccionar todo"}));
    // The standard buttons of Qt's own boxes, which some system programs show.
    QMessageBox caja;
    caja.setStandardButtons(QMessageBox::Ok | QMessageBox::Cancel);
    EXPECT_EQ(caja.button(QMessageBox::Ok)->text(), "Aceptar");
    EXPECT_EQ(caja.button(QMessageBox::Cancel)->text(), "Cancelar");
}

TEST(Apariencia, UnaVentanaMayorQueLaPantallaCabeEnElla) {
    aplicacionConAspecto();
    const QRect pantalla = QGuiApplication::primaryScreen()->availableGeometry();
    struct Caso {
        const char* nombre;
        QSize tamano;
        QPoint esquina;
    } casos[] = {
        {"mayor", pantalla.size() + QSize(100, 100), {0, 0}},
        {"fuera por abajo a la derecha", {200, 100}, pantalla.bottomRight() - QPoint(50, 20)},
        {"fuera por arriba a la izquierda", {200, 100}, {-150, -80}},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.nombre);
        QWidget ventana;
        ventana.resize(caso.tamano);
        ventana.move(caso.esquina);
        ventana.show();
        EXPECT_TRUE(pantalla.contains(ventana.frameGeometry()))
            << ventana.frameGeometry().x() << "," << ventana.frameGeometry().y() << " "
            << ventana.frameGeometry().width() << "x" << ventana.frameGeometry().height();
    }
    // One that lies on the screen stays where it is.
    QWidget quieta;
    quieta.setGeometry(40, 50, 200, 100);
    quieta.show();
    EXPECT_EQ(quieta.geometry(), QRect(40, 50, 200, 100));
}

TEST(Apariencia, LasListasSeLlamanComoSuEtiqueta) {
    aplicacionConAspecto();
    QDialog dialogo;
    auto* capa = new QHBoxLayout(&dialogo);
    auto* etiqueta = new QLabel("&Conexiones && cuentas:");
    auto* lista = new QListWidget;
    etiqueta->setBuddy(lista);
    auto* arbol = new QTreeWidget;
    arbol->setAccessibleName("Propio");
    auto* otra = new QLabel("&Otro:");
    otra->setBuddy(arbol);
    for (QWidget* w : std::initializer_list<QWidget*>{etiqueta, lista, otra, arbol})
        capa->addWidget(w);
    dialogo.show();
    EXPECT_EQ(QAccessible::queryAccessibleInterface(lista)->text(QAccessible::Name),
              "Conexiones & cuentas");
    EXPECT_EQ(QAccessible::queryAccessibleInterface(arbol)->text(QAccessible::Name), "Propio");
}

} // namespace
