// The help window and the what's-this pop-up.
#include "ventana_ayuda.h"

#include "platform/encoding.h"

#include <QApplication>
#include <QCursor>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QPushButton>
#include <QScreen>
#include <QSplitter>
#include <QStyle>
#include <QTabWidget>
#include <QTextBrowser>
#include <QToolBar>
#include <QTreeWidget>
#include <QUrl>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

namespace ayuda {
namespace fs = std::filesystem;

namespace {

// The strings of a parsed document and its contents are Windows-1252 and pass through here before
// Qt shows them. The parsers' error texts are already UTF-8 and must not.
QString desde1252(std::string_view texto) {
    return QString::fromStdString(platform::encoding::toUtf8(texto));
}

// Turns "Ver {Imprimir|12}" into the plain text "Ver " followed by a link to "tema:12" labelled
// "Imprimir".
QString htmlDeTexto(std::string_view texto) {
    QString html;
    for (const Trozo& t : trozos(texto)) {
        // Each run is escaped after the split, so that "<" or "&" in the document shows as written
        // while the anchors added here stay markup. The text is also the last argument filled in,
        // so a "%1" inside it is not taken for a placeholder.
        QString parte = desde1252(t.texto).toHtmlEscaped();
        if (t.tema == 0)
            html += parte;
        else
            html += QStringLiteral("<a href=\"tema:%1\">%2</a>").arg(t.tema).arg(parte);
    }
    return html;
}

// Reads back the links that htmlDeTexto writes: "tema:12" gives 12. Another scheme, or a path that
// is not a number, gives none and the click is ignored.
std::optional<uint32_t> temaDeEnlace(const QUrl& enlace) {
    if (enlace.scheme() != QLatin1String("tema"))
        return std::nullopt;
    bool bien = false;
    uint32_t n = enlace.path().toUInt(&bien);
    return bien ? std::optional(n) : std::nullopt;
}

// Items hold a list of numbers under this role, even for one topic. Headings and the "nothing
// found" line have no data, which reads back as an empty list.
constexpr int ROL_TEMAS = Qt::UserRole; // the topic numbers of a list or tree item
constexpr int ANCHO_EMERGENTE = 320;    // pixels

} // namespace

QString htmlDeTema(const Tema& tema) {
    QString html = QStringLiteral("<h3>%1</h3>").arg(desde1252(tema.titulo).toHtmlEscaped());
    bool enLista = false;
    for (const Bloque& b : tema.bloques) {
        // The file marks items but not where a list begins or ends, so the tags come from the
        // changes between blocks. Paragraph, item, item, paragraph opens one list before the first
        // item and closes it before the last paragraph.
        if (b.elemento != enLista) {
            // A narrow indent: the default one takes a fifth of a small window.
            html += b.elemento ? QStringLiteral("<ul style=\"margin-left:-16px\">")
                               : QStringLiteral("</ul>");
            enLista = b.elemento;
        }
        html += (b.elemento ? QStringLiteral("<li>%1</li>") : QStringLiteral("<p>%1</p>"))
                    .arg(htmlDeTexto(b.texto));
    }
    // A topic that ends in an item has no later paragraph to close its list.
    if (enLista)
        html += QStringLiteral("</ul>");
    return html;
}

// The widgets are built first because both the error path and the filling steps write into them.
// After a failed read documento_ stays empty, and the other methods test it before using the
// document.
VentanaAyuda::VentanaAyuda(const fs::path& documento, const QString& nombre, uint32_t tema) {
    setObjectName("VentanaAyuda");
    construir();
    std::string error;
    documento_ = abrirDocumento(documento, &error);
    if (!documento_) {
        setWindowTitle(QStringLiteral("Ayuda - ") + nombre);
        mostrarMensaje(QStringLiteral("No se puede mostrar el fichero de ayuda %1 (%2). "
                                      "Vuelva a instalar la aplicación que lo trae.")
                           .arg(nombre, QString::fromStdString(error)));
        paneles_->setEnabled(false);
        // The buttons are found by the object names that construir() gives them. The result is
        // used unchecked, so a name changed there must be changed here too. The back button is
        // already disabled.
        for (const char* boton : {"cmdContenido", "cmdIndice"})
            findChild<QPushButton*>(boton)->setEnabled(false);
        return;
    }
    fs::path cnt = documento;
    // "mirasol.hlp" becomes "mirasol.cnt" in the same folder.
    cnt.replace_extension(".cnt");
    std::error_code e;
    if (fs::exists(cnt, e))
        contenido_ = abrirContenido(cnt, &error); // a damaged one leaves the topic list
    // The title is taken from the document, then from the contents file, and failing both from the
    // file name.
    QString titulo = desde1252(documento_->titulo);
    if (titulo.isEmpty() && contenido_)
        titulo = desde1252(contenido_->titulo);
    setWindowTitle(titulo.isEmpty() ? QStringLiteral("Ayuda - ") + nombre : titulo);
    llenarContenido();
    llenarIndice(documento);

    // A number that is not in the document shows a message in the topic pane and leaves no current
    // topic; the first topic is not used instead.
    if (tema != 0) {
        mostrarTema(tema);
        return;
    }
    // Relies on a document that was read having at least one topic. That topic is the fallback;
    // the first contents line that names an existing topic is preferred, passing over headings and
    // lines whose topic is absent.
    uint32_t primero = documento_->temas.front().numero;
    if (contenido_)
        for (const Entrada& entrada : contenido_->entradas)
            if (entrada.tema != 0 && documento_->tema(entrada.tema)) {
                primero = entrada.tema;
                break;
            }
    mostrarTema(primero);
}

// Builds the widgets and connects them without reading the document, which is not loaded yet. The
// layouts, tabs, splitter and window become the parents of what is added to them and delete it, so
// the member pointers own nothing.
void VentanaAyuda::construir() {
    auto* barra = addToolBar(QStringLiteral("Botones"));
    barra->setObjectName("BarraBotones");
    barra->setMovable(false);
    auto* contenido = new QPushButton(QStringLiteral("&Contenido"));
    contenido->setObjectName("cmdContenido");
    auto* indice = new QPushButton(QStringLiteral("Í&ndice"));
    indice->setObjectName("cmdIndice");
    atras_ = new QPushButton(QStringLiteral("&Atrás"));
    atras_->setObjectName("cmdAtras");
    atras_->setEnabled(false);
    for (QPushButton* boton : {contenido, indice, atras_}) {
        // Reached by their access keys; focus stays on the panes, so that
        // no button looks pressed when the window opens.
        boton->setFocusPolicy(Qt::NoFocus);
        barra->addWidget(boton);
    }

    // The order of the tabs matters: the buttons and buscarPalabras() select them by position, 0
    // contents, 1 index, 2 search.
    paneles_ = new QTabWidget;
    paneles_->setObjectName("Paneles");
    arbol_ = new QTreeWidget;
    arbol_->setObjectName("ArbolContenido");
    arbol_->setHeaderHidden(true);
    // Long titles scroll rather than lose their end.
    arbol_->setTextElideMode(Qt::ElideNone);
    arbol_->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
    arbol_->header()->setStretchLastSection(false);
    paneles_->addTab(arbol_, QStringLiteral("Contenido"));

    auto* paginaIndice = new QWidget;
    auto* columnaIndice = new QVBoxLayout(paginaIndice);
    auto* rotuloIndice = new QLabel(QStringLiteral("&Escriba las primeras letras de la palabra:"));
    columnaIndice->addWidget(rotuloIndice);
    filtroIndice_ = new QLineEdit;
    filtroIndice_->setObjectName("txtIndice");
    // The buddy makes the label's access key move the focus to the text field.
    rotuloIndice->setBuddy(filtroIndice_);
    listaIndice_ = new QListWidget;
    listaIndice_->setObjectName("ListaIndice");
    columnaIndice->addWidget(filtroIndice_);
    columnaIndice->addWidget(listaIndice_);
    paneles_->addTab(paginaIndice, QStringLiteral("Índice"));

    auto* paginaBuscar = new QWidget;
    auto* columnaBuscar = new QVBoxLayout(paginaBuscar);
    auto* rotuloBuscar = new QLabel(QStringLiteral("Escriba las &palabras que desea buscar:"));
    columnaBuscar->addWidget(rotuloBuscar);
    palabras_ = new QLineEdit;
    palabras_->setObjectName("txtBuscar");
    rotuloBuscar->setBuddy(palabras_);
    encontrados_ = new QListWidget;
    encontrados_->setObjectName("ListaEncontrados");
    columnaBuscar->addWidget(palabras_);
    columnaBuscar->addWidget(encontrados_);
    paneles_->addTab(paginaBuscar, QStringLiteral("Buscar"));

    texto_ = new QTextBrowser;
    texto_->setObjectName("TextoTema");
    // The browser would otherwise try to load "tema:12" as a document of its own. With this off it
    // still emits anchorClicked, which is handled below.
    texto_->setOpenLinks(false);
    auto* division = new QSplitter;
    division->addWidget(paneles_);
    division->addWidget(texto_);
    // Extra width goes to the topic; the panes keep theirs.
    division->setStretchFactor(1, 1);
    division->setSizes({290, 450});
    division->setChildrenCollapsible(false);
    setCentralWidget(division);
    resize(740, 480);

    connect(contenido, &QPushButton::clicked, this, [this] { paneles_->setCurrentIndex(0); });
    connect(indice, &QPushButton::clicked, this, [this] {
        paneles_->setCurrentIndex(1);
        filtroIndice_->setFocus();
    });
    connect(atras_, &QPushButton::clicked, this, &VentanaAyuda::atras);
    connect(texto_, &QTextBrowser::anchorClicked, this, [this](const QUrl& enlace) {
        if (auto n = temaDeEnlace(enlace))
            mostrarTema(*n);
    });
    // Shared by the tree and both lists, and copied into each connection. One topic opens at once,
    // several are offered as links, and none (a heading) does nothing.
    auto abrirElemento = [this](const QVariant& temas) {
        const QList<QVariant> lista = temas.toList();
        if (lista.size() == 1) {
            mostrarTema(lista.front().toUInt());
            return;
        }
        if (lista.isEmpty() || !documento_)
            return;
        // A keyword of several topics: they are offered as links.
        QString html = QStringLiteral("<h3>Temas encontrados</h3><ul>");
        for (const QVariant& n : lista)
            if (const Tema* t = documento_->tema(n.toUInt()))
                html += QStringLiteral("<li><a href=\"tema:%1\">%2</a></li>")
                            .arg(t->numero)
                            .arg(desde1252(t->titulo).toHtmlEscaped());
        // actual_ is left as it was, so following one of these links records the topic shown
        // before the list in the history.
        texto_->setHtml(html + QStringLiteral("</ul>"));
    };
    // Activation covers the keyboard and clicking covers the mouse. One action may emit both
    // signals; the second call shows the same topic again and irA() adds nothing to the history.
    connect(arbol_, &QTreeWidget::itemActivated, this,
            [abrirElemento](QTreeWidgetItem* item) { abrirElemento(item->data(0, ROL_TEMAS)); });
    connect(arbol_, &QTreeWidget::itemClicked, this,
            [abrirElemento](QTreeWidgetItem* item) { abrirElemento(item->data(0, ROL_TEMAS)); });
    for (QListWidget* lista : {listaIndice_, encontrados_}) {
        connect(lista, &QListWidget::itemActivated, this,
                [abrirElemento](QListWidgetItem* item) { abrirElemento(item->data(ROL_TEMAS)); });
        connect(lista, &QListWidget::itemClicked, this,
                [abrirElemento](QListWidgetItem* item) { abrirElemento(item->data(ROL_TEMAS)); });
    }
    connect(filtroIndice_, &QLineEdit::textChanged, this, [this](const QString& inicio) {
        // The first keyword that begins with what was typed, as the index
        // of the system's help does; the list stays whole.
        for (int i = 0; i < listaIndice_->count(); ++i)
            if (listaIndice_->item(i)->text().startsWith(inicio, Qt::CaseInsensitive)) {
                // Selecting a row from code opens no topic: that waits for Enter, handled below.
                // With no match the previous selection stays, and an empty text selects the first
                // keyword.
                listaIndice_->setCurrentRow(i);
                listaIndice_->scrollToItem(listaIndice_->item(i), QAbstractItemView::PositionAtTop);
                return;
            }
    });
    connect(filtroIndice_, &QLineEdit::returnPressed, this, [this, abrirElemento] {
        if (auto* item = listaIndice_->currentItem())
            abrirElemento(item->data(ROL_TEMAS));
    });
    connect(palabras_, &QLineEdit::returnPressed, this,
            [this] { buscarPalabras(palabras_->text()); });
}

// Without a usable contents file, or with one that has no lines, the tree is a flat list of the
// document's topics in file order.
void VentanaAyuda::llenarContenido() {
    auto nuevo = [this](QTreeWidgetItem* padre, const QString& texto, uint32_t tema) {
        auto* item = padre ? new QTreeWidgetItem(padre) : new QTreeWidgetItem(arbol_);
        item->setText(0, texto);
        item->setIcon(0, style()->standardIcon(tema ? QStyle::SP_FileIcon : QStyle::SP_DirIcon));
        // Headings get no data, so clicking them opens nothing.
        if (tema)
            item->setData(0, ROL_TEMAS, QList<QVariant>{tema});
        return item;
    };
    if (!contenido_ || contenido_->entradas.empty()) {
        for (const Tema& t : documento_->temas)
            nuevo(nullptr, desde1252(t.titulo), t.numero);
        return;
    }
    // Each heading holds the lines of deeper levels that follow it.
    std::vector<QTreeWidgetItem*> abiertos;
    for (const Entrada& entrada : contenido_->entradas) {
        // `abiertos` holds the headings still open, outermost first. A line of level n keeps at
        // most n - 1 of them: after headings of levels 1 and 2, a topic of level 3 goes under the
        // second, one of level 2 under the first, and one of level 1 at the root. A level that
        // skips ahead hangs from the deepest open heading.
        while (!abiertos.empty() && static_cast<int>(abiertos.size()) >= entrada.nivel)
            abiertos.pop_back();
        auto* item = nuevo(abiertos.empty() ? nullptr : abiertos.back(), desde1252(entrada.texto),
                           entrada.tema);
        if (entrada.tema == 0)
            abiertos.push_back(item);
    }
    arbol_->expandAll();
}

void VentanaAyuda::llenarIndice(const fs::path& fichero) {
    // The index that "-g" wrote, when it belongs to the document as it is.
    auto guardado = leerIndice(fichero);
    // leerIndice gives none when the stored index does not match the document, and then the
    // keywords are computed from the document already in memory.
    claves_ = guardado ? std::move(*guardado) : indice(*documento_);
    for (const Clave& clave : claves_) {
        // Passing the list as parent inserts the item, so the rows keep the order of claves_.
        auto* item = new QListWidgetItem(desde1252(clave.texto), listaIndice_);
        QList<QVariant> temas;
        for (uint32_t n : clave.temas)
            temas.push_back(n);
        item->setData(ROL_TEMAS, temas);
    }
}

// With actual_ at 0 the message does not count as a topic, and the next irA() does not put it in
// the history. The text is escaped because it may hold file names.
void VentanaAyuda::mostrarMensaje(const QString& texto) {
    actual_ = 0;
    texto_->setHtml(QStringLiteral("<p>%1</p>").arg(texto.toHtmlEscaped()));
}

void VentanaAyuda::mostrarTema(uint32_t numero) {
    irA(numero, true);
}

// `recordar` is false when going back; otherwise the topic being left would be stored again and
// the button would swing between two topics.
void VentanaAyuda::irA(uint32_t numero, bool recordar) {
    if (!documento_)
        return;
    const Tema* tema = documento_->tema(numero);
    if (!tema) {
        mostrarMensaje(
            QStringLiteral("El tema %1 no existe en este fichero de ayuda. Elija otro en la "
                           "ficha Contenido o en el Índice.")
                .arg(numero));
        return;
    }
    // Showing 5, then 8, then 8 again stores just the 5, so one step back returns to it. The push
    // must come before actual_ changes.
    if (recordar && actual_ != 0 && actual_ != numero)
        historial_.push_back(actual_);
    actual_ = numero;
    texto_->setHtml(htmlDeTema(*tema));
    atras_->setEnabled(!historial_.empty());
}

void VentanaAyuda::atras() {
    if (historial_.empty())
        return;
    uint32_t anterior = historial_.back();
    // Removed before irA(), which sets the button according to what remains in the history.
    historial_.pop_back();
    irA(anterior, false);
    atras_->setEnabled(!historial_.empty());
}

// Selects the search tab and fills in its field, so that a call from code leaves the window as if
// the user had typed the words.
void VentanaAyuda::buscarPalabras(const QString& palabras) {
    paneles_->setCurrentIndex(2);
    palabras_->setText(palabras);
    encontrados_->clear();
    if (!documento_)
        return;
    // The document's text is Windows-1252, so the words are converted to it before they are
    // compared. The numbers returned are topics of this same document, which is why the lookup
    // below is not checked.
    for (uint32_t n : buscar(*documento_, platform::encoding::fromUtf8(palabras.toStdString()))) {
        auto* item = new QListWidgetItem(desde1252(documento_->tema(n)->titulo), encontrados_);
        item->setData(ROL_TEMAS, QList<QVariant>{n});
    }
    // This line has no topics attached, so clicking it does nothing.
    if (encontrados_->count() == 0)
        new QListWidgetItem(QStringLiteral("(ningún tema contiene esas palabras)"), encontrados_);
}

VentanaEmergente::VentanaEmergente(const fs::path& documento, uint32_t tema)
    : QFrame(nullptr, Qt::Popup) {
    setObjectName("VentanaEmergente");
    setFrameStyle(QFrame::Box | QFrame::Plain);
    // Closing deletes the object, so it must be created with new. main() ends the program when it
    // is destroyed.
    setAttribute(Qt::WA_DeleteOnClose);
    auto* columna = new QVBoxLayout(this);
    columna->setContentsMargins(1, 1, 1, 1);
    texto_ = new QTextBrowser;
    texto_->setObjectName("TextoTema");
    texto_->setFrameStyle(QFrame::NoFrame);
    texto_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Mouse presses over the text go to the browser's viewport and not to this frame, so they have
    // to be caught there.
    texto_->viewport()->installEventFilter(this);
    // The pale yellow of the system's pop-up help.
    QPalette colores = texto_->palette();
    colores.setColor(QPalette::Base, QColor(255, 255, 225));
    texto_->setPalette(colores);
    columna->addWidget(texto_);

    std::string error;
    auto leido = abrirDocumento(documento, &error);
    // Points into `leido`, which lasts until the end of the constructor; the browser keeps its own
    // copy of the text.
    const Tema* t = leido ? leido->tema(tema) : nullptr;
    if (t)
        texto_->setHtml(htmlDeTema(*t));
    else if (leido)
        texto_->setHtml(QStringLiteral("<p>No hay ayuda para este elemento.</p>"));
    else
        texto_->setHtml(QStringLiteral("<p>No se puede mostrar la ayuda: %1.</p>")
                            .arg(QString::fromStdString(error).toHtmlEscaped()));

    // The width is final but the height is provisional: showEvent() sets it from the text.
    resize(ANCHO_EMERGENTE, 60);
}

void VentanaEmergente::showEvent(QShowEvent* evento) {
    QFrame::showEvent(evento);
    // As tall as the text at the width it has, up to half the screen (then
    // it scrolls), and placed by the pointer without leaving the screen.
    QRect pantalla = QApplication::primaryScreen()->availableGeometry();
    // What the frame and margins add around the text. With 4 pixels of it and a text 200 high the
    // window is 204 high; on a screen with 1000 available, a text of 700 is cut to 500 and gets
    // the scroll bar.
    int resto = height() - texto_->viewport()->height();
    texto_->document()->setTextWidth(texto_->viewport()->width());
    int alto = static_cast<int>(std::ceil(texto_->document()->size().height())) + resto;
    resize(width(), std::min(alto, pantalla.height() / 2));
    // Compared after the resize, so that height() already includes the limit of half the screen.
    texto_->setVerticalScrollBarPolicy(alto > height() ? Qt::ScrollBarAsNeeded
                                                       : Qt::ScrollBarAlwaysOff);
    QPoint donde = QCursor::pos();
    move(std::clamp(donde.x(), pantalla.left(), pantalla.right() - width()),
         std::clamp(donde.y(), pantalla.top(), pantalla.bottom() - height()));
}

QString VentanaEmergente::texto() const {
    return texto_->toPlainText();
}

// Acts on the press and consumes it, so the browser neither starts a selection nor follows a link.
// Other events go on as usual.
bool VentanaEmergente::eventFilter(QObject* objeto, QEvent* evento) {
    // A click on the text closes the pop-up too.
    if (evento->type() == QEvent::MouseButtonPress) {
        close();
        return true;
    }
    return QFrame::eventFilter(objeto, evento);
}

void VentanaEmergente::keyPressEvent(QKeyEvent*) {
    close();
}

// Receives the presses on the frame itself and, as Qt sends a pop-up the mouse events of the whole
// application, those outside it.
void VentanaEmergente::mousePressEvent(QMouseEvent*) {
    close();
}

} // namespace ayuda
