// The Hayes command interpreter and the modem's call states.
#include "modem.h"

#include <cctype>
#include <cstdio>

namespace red {
namespace {

// Plays a Hayes modem on one serial port. Bytes from the port enter through recibir, which sends
// them by estado_ to the command interpreter, to the dial abort or to the running session. Command
// lines are gathered in recibirOrdenes, run one command at a time through ejecutarLinea, and
// answered by resultado and informacion in the form the settings ask for. A dial command gets a
// plan from the Central, waits on a timer and then goes online, to voice or back to commands.
int codigoNumerico(Resultado r) {
    switch (r) {
    case Resultado::OK:
        return 0;
    case Resultado::CONNECT:
        return 1;
    case Resultado::RING:
        return 2;
    case Resultado::NO_CARRIER:
        return 3;
    case Resultado::ERROR:
        return 4;
    case Resultado::NO_DIALTONE:
        return 6;
    case Resultado::BUSY:
        return 7;
    case Resultado::NO_ANSWER:
        return 8;
    }
    // A value that no case names is reported as ERROR.
    return 4;
}

// The cast to unsigned char matters because toupper is undefined for the negative values a plain
// char can hold.
char mayuscula(char c) {
    return static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
}

// Where "AT" (any letter case) begins in `linea`, npos when it does not.
size_t buscarAt(const std::string& linea) {
    for (size_t i = 0; i + 1 < linea.size(); ++i)
        if (mayuscula(linea[i]) == 'A' && mayuscula(linea[i + 1]) == 'T')
            return i;
    return std::string::npos;
}

bool empiezaPorAt(const std::string& linea) {
    return linea.size() >= 2 && mayuscula(linea[0]) == 'A' && mayuscula(linea[1]) == 'T';
}

// Blanks between the parts of a command are ignored, as modems do
// ("AT S7 = 30").
void saltarBlancos(const std::string& ordenes, size_t& i) {
    while (i < ordenes.size() && ordenes[i] == ' ')
        ++i;
}

// An extended command ends at the line's end, a ';' (skipped) or the next
// command.
bool terminarExtendida(const std::string& ordenes, size_t& i) {
    saltarBlancos(ordenes, i);
    if (i < ordenes.size() && ordenes[i] == ';')
        ++i;
    // Never fails, so callers can return it directly or chain it after &&.
    return true;
}

} // namespace

Modem::Modem(Bucle& bucle, Central& red, std::string puerto, int velocidad, Escritor escribir)
    : bucle_(bucle), red_(red), puerto_(std::move(puerto)), velocidad_(velocidad),
      escribir_(std::move(escribir)) {
    valoresIniciales();
}

// The timer callbacks capture `this`, so none may stay pending once the object is gone.
Modem::~Modem() {
    bucle_.cancelar(marcado_);
    bucle_.cancelar(liberacion_);
    bucle_.cancelar(escape_);
    bucle_.cancelar(retirar_);
}

// Resets settings only. The call state is untouched, so AT&F during a call keeps the call, while
// ATZ hangs up first.
void Modem::valoresIniciales() {
    s_.fill(0);
    // S2 to S5 hold character codes: '+', carriage return, line feed and backspace. They are read
    // at each use, so a change by ATS3=n already shapes the OK that answers it.
    s_[2] = 43;
    s_[3] = 13;
    s_[4] = 10;
    s_[5] = 8;
    s_[6] = 2;
    s_[7] = 50;
    s_[8] = 2;
    s_[9] = 6;
    s_[10] = 14;
    s_[11] = 95;
    s_[12] = 50;
    eco_ = true;
    verbal_ = true;
    silencio_ = false;
    pulsos_ = false;
    nivelX_ = 4;
}

void Modem::recibir(std::string_view datos) {
    switch (estado_) {
    case Estado::ORDENES:
    case Estado::ORDENES_EN_LLAMADA:
    case Estado::VOZ:
        recibirOrdenes(datos);
        return;
    case Estado::EN_LINEA:
        recibirEnLinea(datos);
        return;
    case Estado::MARCANDO:
        for (size_t i = 0; i < datos.size(); ++i) {
            char c = datos[i];
            // The line end that followed the dial command is not a key press.
            if (c == '\r' || c == '\n' || c == '\0')
                continue;
            // The key that aborts is consumed and the bytes after it are read as commands: "xAT"
            // while dialling cancels the call and leaves "AT" typed.
            abortarMarcado();
            recibir(datos.substr(i + 1));
            return;
        }
        return;
    }
}

void Modem::recibirOrdenes(std::string_view datos) {
    // The echo is gathered and written in one piece, but is flushed before a line runs, so the
    // caller sees the typed text ahead of its answer.
    std::string eco;
    auto soltarEco = [&] {
        if (!eco.empty())
            escribir_(eco);
        eco.clear();
    };
    for (size_t i = 0; i < datos.size(); ++i) {
        // Checked for each byte because a line in this same block may have dialled or gone back
        // online; the bytes after it then belong to the new state, not to a command line.
        if (estado_ == Estado::MARCANDO || estado_ == Estado::EN_LINEA) {
            soltarEco();
            recibir(datos.substr(i));
            return;
        }
        char c = datos[i];
        if (eco_)
            eco += c;
        if (c == static_cast<char>(s_[3])) {
            soltarEco();
            std::string linea = std::move(linea_);
            bool desbordada = desbordada_;
            // Emptied before the line runs, since a moved-from string has no guaranteed content.
            linea_.clear();
            desbordada_ = false;
            if (desbordada) {
                resultado(Resultado::ERROR);
                continue;
            }
            ejecutarLinea(linea);
            continue;
        }
        if (c == static_cast<char>(s_[5])) {
            // Backspace on an empty line does nothing. It does not clear desbordada_ either, so a
            // line that ran over the limit stays refused to its end.
            if (!linea_.empty())
                linea_.pop_back();
            continue;
        }
        // Skipping the line feed keeps the second half of a CR LF pair out of the next line.
        if (c == '\n' || c == static_cast<char>(s_[4]) || c == '\0')
            continue;
        // "A/" repeats the last line at once, without waiting for a line end.
        if (c == '/' && linea_.size() == 1 && mayuscula(linea_[0]) == 'A') {
            soltarEco();
            linea_.clear();
            // Nothing typed yet since the port opened: a bare "AT".
            ejecutarLinea(ultima_.empty() ? std::string("AT") : ultima_);
            continue;
        }
        // The excess is dropped but remembered, so the line gets ERROR instead of running cut
        // short.
        if (linea_.size() >= MAX_LINEA_ORDENES) {
            desbordada_ = true;
            continue;
        }
        // For "xAAT" the kept text goes "x", "A", "A", "AT".
        linea_ += c;
        // What comes before "AT" is never executed, so it is not kept and
        // does not count toward the line's length: only a last 'A' may
        // still begin it. A kept line thus always starts with "AT".
        if (linea_.size() >= 2 && !empiezaPorAt(linea_))
            linea_.erase(0, linea_.size() - 1);
    }
    soltarEco();
}

void Modem::ejecutarLinea(const std::string& linea) {
    // Like the hardware, hunt for "AT" and ignore what comes before it; a
    // line without it gets no answer.
    size_t at = buscarAt(linea);
    if (at == std::string::npos)
        return;
    // Stored before the commands run, so "A/" also repeats a line that failed.
    ultima_ = linea.substr(at);
    std::string ordenes = linea.substr(at + 2);
    size_t i = 0;
    // Commands run from left to right up to the first failure, and those already run keep their
    // effect: "ATE0X9" turns the echo off and then answers ERROR.
    while (i < ordenes.size()) {
        bool fin = false;
        if (!ejecutarOrden(ordenes, i, &fin)) {
            resultado(Resultado::ERROR);
            return;
        }
        if (fin)
            return;
    }
    resultado(Resultado::OK);
}

// A missing number counts as 0, so "ATE" is "ATE0". At most three digits are read, leading zeros
// included: "007" gives 7 and "0007" fails. The cap also keeps the sum from overflowing.
bool Modem::leerNumero(const std::string& ordenes, size_t& i, int maximo, int* valor) {
    int n = 0, cifras = 0;
    saltarBlancos(ordenes, i);
    while (i < ordenes.size() && std::isdigit(static_cast<unsigned char>(ordenes[i]))) {
        if (++cifras > 3)
            return false;
        n = n * 10 + (ordenes[i++] - '0');
    }
    if (n > maximo)
        return false;
    *valor = n;
    return true;
}

// Runs the command at ordenes[i] and moves i past it. `fin` ends the line:
// the command printed its own result or the result comes later.
bool Modem::ejecutarOrden(const std::string& ordenes, size_t& i, bool* fin) {
    char c = mayuscula(ordenes[i++]);
    int n = 0;
    switch (c) {
    case ' ':
        return true;
    case 'D':
        if (estado_ != Estado::ORDENES)
            return false;
        marcar(ordenes.substr(i));
        // marcar returns nothing; a state other than MARCANDO is how a dial string that does not
        // parse shows, and the line then answers ERROR.
        if (estado_ != Estado::MARCANDO)
            return false;
        // The rest of the line was the dial string, so no command is left to run; the result comes
        // when the dial timer fires.
        i = ordenes.size();
        *fin = true;
        return true;
    case 'A':
        if (estado_ != Estado::ORDENES)
            return false;
        resultado(Resultado::NO_CARRIER); // no call is ringing
        *fin = true;
        return true;
    case 'E':
    case 'V':
    case 'Q':
        if (!leerNumero(ordenes, i, 1, &n))
            return false;
        (c == 'E' ? eco_ : c == 'V' ? verbal_ : silencio_) = n == 1;
        return true;
    case 'X':
        if (!leerNumero(ordenes, i, 4, &n))
            return false;
        nivelX_ = n;
        return true;
    case 'H':
        if (!leerNumero(ordenes, i, 1, &n))
            return false;
        // H1 is accepted and changes nothing. After H0 the line goes on, so the caller gets the
        // usual OK at its end.
        if (n == 0)
            colgar("colgado");
        return true;
    case 'O':
        if (!leerNumero(ordenes, i, 1, &n))
            return false;
        *fin = true;
        // Only a call left by the escape sequence can be resumed.
        if (estado_ != Estado::ORDENES_EN_LLAMADA) {
            resultado(Resultado::NO_CARRIER);
            return true;
        }
        estado_ = Estado::EN_LINEA;
        // Going back online counts as activity, so a new escape needs a full guard time of silence
        // first.
        ultimoDato_ = Bucle::ahoraMs();
        cuentaEscape_ = 0;
        resultado(Resultado::CONNECT);
        return true;
    case 'Z':
        if (!leerNumero(ordenes, i, 1, &n))
            return false;
        colgar("colgado");
        // The settings are restored before the answer, so OK comes in words even if V0 or Q1 was
        // in force. Whatever follows Z on the line is ignored.
        valoresIniciales();
        resultado(Resultado::OK);
        *fin = true;
        return true;
    case 'I':
        if (!leerNumero(ordenes, i, 9, &n))
            return false;
        informacion(red_.configuracion().identificacion);
        return true;
    case 'S': {
        if (!leerNumero(ordenes, i, NUM_REGISTROS - 1, &n))
            return false;
        saltarBlancos(ordenes, i);
        // A register alone is not a command: it needs '?' or '='.
        if (i >= ordenes.size())
            return false;
        int registro = n;
        if (ordenes[i] == '?') {
            ++i;
            char texto[8];
            // Three digits with leading zeros: S7 reads "050" by default. Values never exceed 255,
            // so the buffer is large enough.
            std::snprintf(texto, sizeof texto, "%03d", s_[registro]);
            informacion(texto);
            return true;
        }
        // An empty value stores 0, as leerNumero gives 0 when there are no digits: "ATS7=" sets S7
        // to 0.
        if (ordenes[i++] != '=' || !leerNumero(ordenes, i, 255, &n))
            return false;
        s_[registro] = n;
        return true;
    }
    case 'T':
    case 'P':
        // Stays in force for later dial strings, until one carries its own T or P.
        pulsos_ = c == 'P';
        return true;
    case 'L':
    case 'M':
        // The number is read only to check its range and to move past it; nothing is stored.
        return leerNumero(ordenes, i, 3, &n);
    case 'B':
    case 'N':
    case 'W':
    case 'Y':
        return leerNumero(ordenes, i, 2, &n);
    case '+':
        return ordenExtendida(ordenes, i);
    case '&':
        saltarBlancos(ordenes, i);
        if (i >= ordenes.size())
            return false;
        c = mayuscula(ordenes[i++]);
        if (c == 'F') {
            if (!leerNumero(ordenes, i, 0, &n))
                return false;
            valoresIniciales();
            return true;
        }
        // Line control, flow control, profiles: accepted and without effect.
        if (std::string_view("CDKQSWYGB").find(c) == std::string_view::npos)
            return false;
        return leerNumero(ordenes, i, 9, &n);
    case '\\':
    case '%':
        saltarBlancos(ordenes, i);
        if (i >= ordenes.size() || !std::isalpha(static_cast<unsigned char>(ordenes[i])))
            return false;
        ++i;
        return leerNumero(ordenes, i, 9, &n);
    default:
        return false;
    }
}

// The V.250 commands that configuration tools send ("+FCLASS=0" in their
// initialisation, "+GMI" to identify the modem); ordenes[i] follows the '+'.
// The modem is a data modem: of the service classes only 0 (data) is taken.
bool Modem::ordenExtendida(const std::string& ordenes, size_t& i) {
    // The name takes in all the letters that follow, so another command needs a ';' before it:
    // "+GMIE0" is read as the unknown name GMIE and fails, while "+GMI;E0" works.
    std::string nombre;
    while (i < ordenes.size() && std::isalpha(static_cast<unsigned char>(ordenes[i])))
        nombre += mayuscula(ordenes[i++]);
    saltarBlancos(ordenes, i);
    bool consulta = i < ordenes.size() && ordenes[i] == '?';
    bool asignacion = i < ordenes.size() && ordenes[i] == '=';
    // "=?" also counts as an assignment, so this form has to be tested before the plain one.
    bool prueba = asignacion && i + 1 < ordenes.size() && ordenes[i + 1] == '?';
    if (consulta || prueba)
        i += consulta ? 1 : 2;
    else if (asignacion)
        ++i;
    const std::string& id = red_.configuracion().identificacion;
    if (nombre == "FCLASS") {
        int n = 0;
        if (consulta || prueba) {
            informacion(prueba ? "(0)" : "0");
            return terminarExtendida(ordenes, i);
        }
        // The ceiling of 0 lets "=0" through and refuses "=1"; "+FCLASS" with neither '?' nor '='
        // fails too.
        return asignacion && leerNumero(ordenes, i, 0, &n) && terminarExtendida(ordenes, i);
    }
    if (nombre != "GMI" && nombre != "GMM" && nombre != "GMR")
        return false;
    // The test form prints no text; the line's OK is the whole answer.
    if (prueba)
        return terminarExtendida(ordenes, i);
    if (consulta || asignacion)
        return false;
    // The first word stands for the maker. With no blank in the text, find gives npos and substr
    // returns all of it.
    if (nombre == "GMI")
        informacion(id.substr(0, id.find(' ')));
    else if (nombre == "GMM")
        informacion(id);
    else
        informacion(REVISION);
    return terminarExtendida(ordenes, i);
}

void Modem::marcar(const std::string& numero) {
    Marcacion m;
    if (!analizarMarcacion(numero, pulsos_, &m))
        return;
    AjustesMarcado a;
    a.s6 = s_[6];
    a.s7 = s_[7];
    a.s8 = s_[8];
    a.s11 = s_[11];
    a.nivelX = nivelX_;
    numero_ = numero;
    estado_ = Estado::MARCANDO;
    // The outcome is settled here, from the registers as they are now; the timer only delays it.
    plan_ = red_.planificar(m, a);
    marcado_ = bucle_.programar(plan_.ms, [this] {
        // The timer has fired, so its id is cleared before anything can try to cancel it.
        marcado_ = 0;
        completarMarcado();
    });
}

// Log lines and service changes take effect here and not when dialling starts, so an aborted dial
// leaves neither behind.
void Modem::completarMarcado() {
    for (auto& l : plan_.registro)
        red_.registrar(l);
    if (!plan_.servicio.empty())
        red_.aplicarServicio(puerto_, plan_.servicio);
    std::string texto = textoResultado(plan_.resultado);
    if (plan_.resultado == Resultado::CONNECT)
        texto += " " + std::to_string(velocidad_);
    // The log gets the plan's own result, with the speed on a connection, while resultado may
    // replace or silence what the caller sees.
    red_.registrar("resultado " + texto);
    switch (plan_.resultado) {
    case Resultado::CONNECT:
        // Set before the session starts, because enviarDatos passes data only in this state.
        // CONNECT is written first too, so it precedes any byte from the session.
        estado_ = Estado::EN_LINEA;
        ultimoDato_ = Bucle::ahoraMs();
        cuentaEscape_ = 0;
        resultado(Resultado::CONNECT);
        sesion_ = std::make_unique<SesionAcceso>(bucle_, red_, *this, puerto_);
        sesion_->iniciar();
        return;
    case Resultado::OK:
        estado_ = Estado::VOZ;
        resultado(Resultado::OK);
        // A negative delay means the network never releases the call; it then lasts until a
        // hang-up, a cut or the port closing.
        if (plan_.liberarMs >= 0)
            liberacion_ = bucle_.programar(plan_.liberarMs, [this] {
                liberacion_ = 0;
                liberarVoz();
            });
        return;
    default:
        estado_ = Estado::ORDENES;
        resultado(plan_.resultado);
        return;
    }
}

// Cancelling the timer is enough to discard the plan, since plan_ is used only by completarMarcado
// and the release it sets up.
void Modem::abortarMarcado() {
    bucle_.cancelar(marcado_);
    estado_ = Estado::ORDENES;
    red_.registrar("resultado abortada");
    resultado(Resultado::NO_CARRIER);
}

// The operator's announcement is over and the network releases the voice
// call; the unsolicited NO CARRIER tells the caller that the call is idle.
void Modem::liberarVoz() {
    estado_ = Estado::ORDENES;
    red_.registrar("liberada");
    resultado(Resultado::NO_CARRIER);
}

void Modem::recibirEnLinea(std::string_view datos) {
    // One reading serves the whole block. "+++" arriving together after enough silence counts
    // fully, but in "a+++" the 'a' has just reset the clock, so with a guard time above zero the
    // escape does not begin.
    int64_t ahora = Bucle::ahoraMs();
    int64_t guarda = guardaMs();
    int escape = s_[2];
    for (char c : datos) {
        // A value of S2 above 127 turns the escape off.
        if (escape <= 127 && static_cast<unsigned char>(c) == escape) {
            if (cuentaEscape_ == 0) {
                if (ahora - ultimoDato_ >= guarda) {
                    cuentaEscape_ = 1;
                    ultimoEscape_ = ahora;
                }
            } else if (cuentaEscape_ < 3 && ahora - ultimoEscape_ <= guarda) {
                // The second and third must each come within the guard time of the one before; a
                // fourth resets the count.
                ++cuentaEscape_;
                ultimoEscape_ = ahora;
            } else {
                cuentaEscape_ = 0;
            }
        } else {
            cuentaEscape_ = 0;
        }
        ultimoDato_ = ahora;
    }
    // New data cancels a pending escape, and the timer starts only when the block ends with the
    // count at three. Silence is thus needed after the sequence as well as before it.
    bucle_.cancelar(escape_);
    if (cuentaEscape_ == 3)
        escape_ = bucle_.programar(guarda, [this] {
            escape_ = 0;
            escapar();
        });
    // The escape characters go to the session too, as ordinary data.
    if (sesion_)
        sesion_->recibir(datos);
}

void Modem::escapar() {
    if (estado_ != Estado::EN_LINEA)
        return;
    // The session is kept, so "ATO" can resume the call.
    estado_ = Estado::ORDENES_EN_LLAMADA;
    cuentaEscape_ = 0;
    resultado(Resultado::OK);
}

// Writes no result to the port; callers add the answer that suits them. The reason is logged only
// if a call or a dial was under way.
void Modem::colgar(const char* motivo) {
    bucle_.cancelar(marcado_);
    bucle_.cancelar(liberacion_);
    bucle_.cancelar(escape_);
    cuentaEscape_ = 0;
    if (estado_ != Estado::ORDENES)
        red_.registrar(motivo);
    sesion_.reset();
    estado_ = Estado::ORDENES;
}

// Drops a half-typed line and any changed settings, so the next program to open the port does not
// inherit them.
void Modem::puertoCerrado() {
    colgar("colgado");
    valoresIniciales();
    linea_.clear();
    desbordada_ = false;
}

// False means there was nothing to cut, and the port then sees no result. A dial in progress is
// cut as well as a call.
bool Modem::cortar() {
    if (estado_ == Estado::ORDENES)
        return false;
    colgar("corte");
    resultado(Resultado::NO_CARRIER);
    return true;
}

// Data that arrives while the caller is in command mode is dropped, not queued, so it does not
// appear after "ATO".
void Modem::enviarDatos(std::string_view datos) {
    if (estado_ == Estado::EN_LINEA)
        escribir_(datos);
}

void Modem::cortarPortadora() {
    bucle_.cancelar(escape_);
    cuentaEscape_ = 0;
    estado_ = Estado::ORDENES;
    // The session may be the one calling, so it is set aside and destroyed from a timer once the
    // current call has returned. Destroying it here would leave its method running on a dead
    // object.
    retirada_ = std::move(sesion_);
    // The move above has already destroyed any earlier session still waiting, so its timer has
    // nothing left to do.
    bucle_.cancelar(retirar_);
    retirar_ = bucle_.programar(0, [this] {
        retirar_ = 0;
        retirada_.reset();
    });
    resultado(Resultado::NO_CARRIER);
}

std::string Modem::finDeLinea() const {
    return std::string(1, static_cast<char>(s_[3])) + static_cast<char>(s_[4]);
}

void Modem::resultado(Resultado r) {
    // Q1 silences results only; informacion does not look at it, so "ATI" still prints its text.
    if (silencio_)
        return;
    // The X level decides which results the caller may tell apart. At X3 BUSY passes and NO
    // DIALTONE becomes NO CARRIER; at X2 it is the other way round; X4 lets all three through.
    if ((r == Resultado::BUSY && nivelX_ < 3) ||
        (r == Resultado::NO_DIALTONE && nivelX_ != 2 && nivelX_ != 4) ||
        (r == Resultado::NO_ANSWER && nivelX_ == 0))
        r = Resultado::NO_CARRIER;
    if (!verbal_) {
        // The numeric form ends with S3 alone and carries no speed: CONNECT is "1" and a carriage
        // return.
        escribir_(std::to_string(codigoNumerico(r)) + static_cast<char>(s_[3]));
        return;
    }
    std::string texto = textoResultado(r);
    // X0 gives a plain CONNECT without the speed.
    if (r == Resultado::CONNECT && nivelX_ > 0)
        texto += " " + std::to_string(velocidad_);
    escribir_(finDeLinea() + texto + finDeLinea());
}

// V0 drops the line end before the text but keeps the whole one after it.
void Modem::informacion(const std::string& texto) {
    if (verbal_)
        escribir_(finDeLinea() + texto + finDeLinea());
    else
        escribir_(texto + finDeLinea());
}

std::string Modem::describir() const {
    // Indexed by estado_, so the order must match the Estado enumeration and a new state needs its
    // name here.
    static const char* nombres[] = {"reposo", "marcando", "conectado", "ordenes-en-llamada", "voz"};
    std::string d = std::string("estado=") + nombres[static_cast<int>(estado_)];
    // numero_ outlives the call, so it is shown only while the modem is not idle.
    if (estado_ != Estado::ORDENES)
        d += " numero=" + textoLegible(numero_);
    return d;
}

} // namespace red
