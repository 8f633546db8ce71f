// soltar_xdnd WINDOW PATH...: another X client that drags files onto a
// window and drops them there, as a desktop's file manager does (the XDND
// protocol, version 5, offering text/uri-list). Exit code 0 when the target
// accepted and finished the drop, 1 when it refused, 2 on a failure or after
// 10 s without an answer.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <sys/select.h>

namespace {

// The state below is filled in by main before the first message goes out: the helpers read the
// connection, both windows, the atoms and the URI text straight from here.
Display* pantalla;
Window origen, destino;
Atom XdndAware, XdndEnter, XdndPosition, XdndStatus, XdndDrop, XdndFinished, XdndLeave,
    XdndSelection, XdndActionCopy, uriList;
std::string uris;

// With False the server creates a name it does not know yet, so the answer can be compared and
// sent without a check for None.
Atom atomo(const char* nombre) {
    return XInternAtom(pantalla, nombre, False);
}

// Every XDND message carries the sender's window in l[0], which is where the target sends its
// replies; the four arguments fill l[1] to l[4], whose meaning depends on the type.
void enviar(Atom tipo, long l1, long l2, long l3, long l4) {
    XEvent e{};
    e.xclient.type = ClientMessage;
    e.xclient.display = pantalla;
    e.xclient.window = destino;
    e.xclient.message_type = tipo;
    e.xclient.format = 32;
    e.xclient.data.l[0] = static_cast<long>(origen);
    e.xclient.data.l[1] = l1;
    e.xclient.data.l[2] = l2;
    e.xclient.data.l[3] = l3;
    e.xclient.data.l[4] = l4;
    // An empty event mask delivers the event to the client that created the target window,
    // whatever events it has selected.
    XSendEvent(pantalla, destino, False, NoEventMask, &e);
    XFlush(pantalla);
}

// The data of the drop, for whoever asks for the selection.
void responder(const XSelectionRequestEvent& r) {
    XEvent n{};
    n.xselection.type = SelectionNotify;
    n.xselection.requestor = r.requestor;
    n.xselection.selection = r.selection;
    n.xselection.target = r.target;
    n.xselection.time = r.time;
    // None tells the requestor that the conversion was refused; it stays so for a target not
    // offered below.
    n.xselection.property = None;
    if (r.target == uriList || r.target == XA_STRING || r.target == atomo("text/plain")) {
        // Old clients may leave the property empty, and then the target atom names it.
        Atom propiedad = r.property != None ? r.property : r.target;
        XChangeProperty(pantalla, r.requestor, propiedad, r.target, 8, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(uris.data()),
                        static_cast<int>(uris.size()));
        // The data is already stored by now, so the requestor can read it as soon as the
        // notification arrives.
        n.xselection.property = propiedad;
    }
    XSendEvent(pantalla, r.requestor, False, NoEventMask, &n);
    XFlush(pantalla);
}

// The next client message of this type for our window, answering the
// selection requests that come meanwhile; false after the deadline.
bool esperar(Atom tipo, XEvent* salida, std::chrono::steady_clock::time_point limite) {
    int fd = ConnectionNumber(pantalla);
    for (;;) {
        // The queue is emptied before the clock is looked at, so a reply already received counts
        // even past the deadline. Other events, including client messages of another type, are
        // dropped.
        while (XPending(pantalla)) {
            XEvent e;
            XNextEvent(pantalla, &e);
            if (e.type == SelectionRequest)
                responder(e.xselectionrequest);
            else if (e.type == ClientMessage && e.xclient.message_type == tipo) {
                *salida = e;
                return true;
            }
        }
        if (std::chrono::steady_clock::now() > limite)
            return false;
        fd_set fds;
        FD_ZERO(&fds);
        FD_SET(fd, &fds);
        // Set anew on each turn because select may change it; the 20 ms cap makes the deadline get
        // checked even when nothing arrives.
        timeval espera{0, 20000};
        select(fd + 1, &fds, nullptr, nullptr, &espera);
    }
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 3)
        return 2;
    pantalla = XOpenDisplay(nullptr);
    if (!pantalla)
        return 2;
    // Base 0 takes the window id in decimal or, with 0x, in hexadecimal.
    destino = static_cast<Window>(std::strtoul(argv[1], nullptr, 0));
    for (int i = 2; i < argc; ++i)
        uris += std::string("file://") + argv[i] + "\r\n";
    XdndAware = atomo("XdndAware");
    XdndEnter = atomo("XdndEnter");
    XdndPosition = atomo("XdndPosition");
    XdndStatus = atomo("XdndStatus");
    XdndDrop = atomo("XdndDrop");
    XdndFinished = atomo("XdndFinished");
    XdndLeave = atomo("XdndLeave");
    XdndSelection = atomo("XdndSelection");
    XdndActionCopy = atomo("XdndActionCopy");
    uriList = atomo("text/uri-list");

    Window raiz = DefaultRootWindow(pantalla);
    // Never mapped: it only identifies the source, owns the selection and receives the replies.
    origen = XCreateSimpleWindow(pantalla, raiz, 0, 0, 1, 1, 0, 0, 0);
    XSetSelectionOwner(pantalla, XdndSelection, origen, CurrentTime);

    // The target's protocol version (the window says it takes drops).
    Atom tipo;
    int formato;
    unsigned long n = 0, resto = 0;
    unsigned char* datos = nullptr;
    long version = 5;
    if (XGetWindowProperty(pantalla, destino, XdndAware, 0, 1, False, AnyPropertyType, &tipo,
                           &formato, &n, &resto, &datos) == Success &&
        datos && n == 1)
        version = std::min(5L, *reinterpret_cast<long*>(datos));
    if (datos)
        XFree(datos);
    if (n == 0) {
        std::fprintf(stderr, "soltar_xdnd: the window is not XdndAware\n");
        return 1;
    }

    int x = 0, y = 0;
    Window hijo;
    // XdndPosition wants root coordinates, so the point 40,40 inside the target is translated
    // first.
    XTranslateCoordinates(pantalla, destino, raiz, 40, 40, &x, &y, &hijo);
    // One deadline covers both waits, not 10 s for each.
    auto limite = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    // The version goes in the top byte, 5 giving 0x05000000; bit 0 left clear means that the types
    // offered fit in this message.
    enviar(XdndEnter, version << 24, static_cast<long>(uriList), 0, 0);
    // x goes in the high 16 bits and y in the low ones: 140,240 gives 9175280.
    enviar(XdndPosition, 0, (static_cast<long>(x) << 16) | y, CurrentTime,
           static_cast<long>(XdndActionCopy));
    XEvent estado;
    if (!esperar(XdndStatus, &estado, limite))
        return 2;
    // Bit 0 of the status says whether the target would take the drop here; if not, the leave
    // message ends the drag on its side.
    if (!(estado.xclient.data.l[1] & 1)) {
        enviar(XdndLeave, 0, 0, 0, 0);
        return 1;
    }
    enviar(XdndDrop, 0, CurrentTime, 0, 0);
    XEvent fin;
    // The target asks for the URIs during this wait, and esperar serves them, so the connection
    // has to stay open until it has finished.
    if (!esperar(XdndFinished, &fin, limite))
        return 2;
    XCloseDisplay(pantalla);
    return 0;
}
