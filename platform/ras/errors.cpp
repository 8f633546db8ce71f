// Spanish texts of the dial-up networking error numbers (errors.h).
#include "errors.h"

#include "platform/cp1252.h"
#include "platform/ras.h"

#include <utility>

namespace platform::ras {
namespace {

using namespace encoding::literals;

// Our own wording, in Windows-1252.
constexpr std::pair<uint32_t, const char*> TEXTS[] = {
    {ERR_INVALID_HANDLE, "El identificador de la conexión no es válido."_cp1252},
    {ERR_INVALID_NAME, "El nombre de la entrada de la agenda no es válido."_cp1252},
    {ERR_ALREADY_EXISTS, "Ya existe una entrada con ese nombre en la agenda."},
    {ERR_PENDING, "Hay una operación en curso."_cp1252},
    {ERR_INVALID_PORT_HANDLE, "El identificador del puerto no es válido."_cp1252},
    {ERR_PORT_ALREADY_OPEN, "El puerto ya está abierto."_cp1252},
    {ERR_BUFFER_TOO_SMALL, "El búfer indicado es demasiado pequeño."_cp1252},
    {ERR_BUFFER_INVALID, "El búfer indicado no es válido."_cp1252},
    {ERR_CANNOT_OPEN_PHONEBOOK, "No se puede abrir la agenda telefónica."_cp1252},
    {ERR_CANNOT_FIND_PHONEBOOK_ENTRY, "No se encuentra la entrada en la agenda telefónica."_cp1252},
    {ERR_CANNOT_WRITE_PHONEBOOK, "No se puede escribir en la agenda telefónica."_cp1252},
    {ERR_PORT_DISCONNECTED, "Se ha perdido la conexión."_cp1252},
    {ERR_DISCONNECTION, "El equipo remoto ha cortado la conexión."_cp1252},
    {ERR_HARDWARE_FAILURE, "El módem ha cortado la conexión por un fallo del equipo."_cp1252},
    {ERR_USER_DISCONNECTION, "La conexión ha sido cortada por el usuario."_cp1252},
    {ERR_INVALID_SIZE, "El tamaño indicado de la estructura no es correcto."_cp1252},
    {ERR_PORT_NOT_AVAILABLE,
     "El puerto ya está en uso o no está configurado para el acceso remoto."_cp1252},
    {ERR_FROM_DEVICE, "El módem ha respondido con un error y no ha realizado la llamada."_cp1252},
    {ERR_DEVICE_DOES_NOT_EXIST, "El dispositivo de la entrada no está instalado."_cp1252},
    {ERR_LINE_BUSY, "La línea está ocupada."_cp1252},
    {ERR_NO_ANSWER, "El número marcado no contesta."_cp1252},
    {ERR_NO_CARRIER, "No se ha detectado la portadora."},
    {ERR_NO_DIALTONE, "No hay tono de marcar."},
    {ERR_AUTHENTICATION_FAILURE,
     "Acceso denegado: el nombre de usuario o la contraseña no son válidos."_cp1252},
    {ERR_PORT_OR_DEVICE, "Se ha producido un error en el puerto o en el módem."_cp1252},
    {ERR_DEVICE_NOT_READY, "El dispositivo no está preparado."_cp1252},
    {ERR_CANNOT_LOAD_STRING, "No se encuentra el texto del error."},
    {ERR_PPP_TIMEOUT, "El equipo remoto no ha respondido a tiempo."},
    {ERR_PPP_NO_PROTOCOLS_CONFIGURED,
     "No se ha podido negociar ningún protocolo de red con el equipo remoto."_cp1252},
    {ERR_PROJECTION_NOT_COMPLETE, "La negociación del protocolo de red no ha terminado."_cp1252},
    {ERR_PROTOCOL_NOT_CONFIGURED, "El protocolo de red pedido no está configurado."_cp1252},
    {ERR_CANCELLED, "La operación ha sido cancelada por el usuario."_cp1252},
};

} // namespace

// Scans TEXTS from the top and returns the first row whose code matches, so a second row with the
// same number would never be reached. The row's C string is copied into a std::string that belongs
// to the caller. Rows without _cp1252 hold plain ASCII, whose bytes are the same in Windows-1252;
// a new text with an accent or ñ needs the suffix, or it would keep the compiler's own encoding.
// One character is one byte here, so size() is also the character count: "El puerto ya está
// abierto." gives 26.
std::optional<std::string> errorText(uint32_t error) {
    for (const auto& [code, text] : TEXTS)
        if (code == error)
            return text;
    // A number without a row, RAS_OK among them, gives no value rather than an empty string, so a
    // caller can tell "no text" from a text. RasGetErrorStringA turns this into
    // ERR_CANNOT_LOAD_STRING, which has a row of its own: asking again with that number does yield
    // a text.
    return std::nullopt;
}

} // namespace platform::ras
