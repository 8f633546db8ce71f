// International access through the Ultramar service.
#include "nucleo/ultramar.h"

#include "mirasol.h"
#include "nucleo/libreria.h"
#include "nucleo/registro.h"

#include <algorithm>
#include <charconv>
#include <vector>

namespace cliente {
namespace {

constexpr char SEPARADOR = '\x01';
constexpr const char* ICONO_DEFECTO = "mirasol.ico";

std::string clavePais(const std::string& pais) {
    return std::string(CLAVE_ULTRAMAR) + "\\" + pais;
}

} // namespace

std::string ConstruirTelefonoEspecial(std::string_view numero, int tipo, std::string_view datos) {
    std::string texto;
    texto += SEPARADOR;
    texto += static_cast<char>(tipo);
    texto += datos;
    texto += SEPARADOR;
    texto += numero;
    return texto;
}

TelefonoDecodificado AnalizarTelefono(std::string_view telefono) {
    TelefonoDecodificado r;
    if (telefono.empty() || telefono[0] != SEPARADOR) {
        r.numero = std::string(telefono);
        return r;
    }
    r.especial = true;
    if (telefono.size() < 2)
        return r;
    r.tipo = static_cast<unsigned char>(telefono[1]);
    // The scrambled data hold 0x01 as their escape byte (and a salt byte
    // may be 0x01), so the separator is the last 0x01, where the library
    // also ends the block: the national number never holds one.
    size_t fin = telefono.rfind(SEPARADOR);
    if (fin < 2) {
        r.datos = std::string(telefono.substr(2));
        return r;
    }
    r.datos = std::string(telefono.substr(2, fin - 2));
    r.numero = std::string(telefono.substr(fin + 1));
    return r;
}

std::string CodificarTarjeta(const DatosTarjeta& d) {
    std::string plano = d.pais + SEPARADOR + d.compania + SEPARADOR + d.numero + SEPARADOR + d.pin +
                        SEPARADOR + std::to_string(d.tipo);
    // vbFX1 writes no terminator and no zero byte: a zeroed buffer gives
    // the exact length, where a buffer of blanks trimmed would lose a
    // scrambled byte that happens to be a blank.
    std::vector<char> salida(MIRASOL_BUFFER_FX + 1, '\0');
    if (plano.size() * 2 + 2 > MIRASOL_BUFFER_FX || !biblioteca().vbFX1)
        return {};
    biblioteca().vbFX1(plano.c_str(), salida.data());
    return std::string(salida.data());
}

DatosTarjeta DecodificarTarjeta(std::string_view datos) {
    DatosTarjeta d;
    d.tipo = 0;
    if (datos.size() < 2 || datos.size() > MIRASOL_BUFFER_FX || !biblioteca().vbFX2)
        return d;
    std::string cifrado(datos);
    // The plain text holds no zero byte: a zeroed buffer ends it exactly,
    // so blanks at the ends of the card data survive.
    std::vector<char> plano(MIRASOL_BUFFER_FX + 1, '\0');
    biblioteca().vbFX2(plano.data(), cifrado.c_str());
    // A missing field is empty; only the first four separators split, so
    // that nothing of the card type is lost.
    std::string campos[5];
    size_t campo = 0;
    for (char c : std::string_view(plano.data())) {
        if (c == SEPARADOR && campo < 4) {
            ++campo;
            continue;
        }
        campos[campo] += c;
    }
    d.pais = campos[0];
    d.compania = campos[1];
    d.numero = campos[2];
    d.pin = campos[3];
    const std::string& tipo = campos[4];
    std::from_chars(tipo.data(), tipo.data() + tipo.size(), d.tipo);
    return d;
}

std::string NumeroServicio(const std::string& pais, const std::string& compania) {
    std::string numero;
    if (!compania.empty())
        LeerRegistro(HKEY_CURRENT_USER, clavePais(pais) + "\\" + SUBCLAVE_COMPANIAS, compania,
                     &numero);
    else
        LeerRegistro(HKEY_CURRENT_USER, clavePais(pais), "NumeroTelefono", &numero);
    return numero;
}

std::string IconoPais(const std::string& pais) {
    std::string icono;
    if (!LeerRegistro(HKEY_CURRENT_USER, clavePais(pais), "icono", &icono) || icono.empty())
        return ICONO_DEFECTO;
    return icono;
}

std::vector<PaisUltramar> ListarPaisesUltramar() {
    std::vector<PaisUltramar> paises;
    for (const std::string& nombre : ListarSubclaves(HKEY_CURRENT_USER, CLAVE_ULTRAMAR))
        paises.push_back({nombre, IconoPais(nombre)});
    return paises;
}

std::vector<std::string> ListarCompanias(const std::string& pais) {
    std::vector<std::string> companias;
    for (const ValorRegistro& v :
         ListarValores(HKEY_CURRENT_USER, clavePais(pais) + "\\" + SUBCLAVE_COMPANIAS))
        if (!v.nombre.empty())
            companias.push_back(v.nombre);
    return companias;
}

uint32_t LeerEsperaUltramar() {
    uint32_t espera = 0;
    LeerRegistro(HKEY_CURRENT_USER, CLAVE_GENERAL, "ModemUltramar", &espera);
    return espera;
}

bool EscribirEsperaUltramar(uint32_t espera) {
    return EscribirRegistro(HKEY_CURRENT_USER, CLAVE_GENERAL, "ModemUltramar", espera);
}

std::string CadenaMarcado(std::string_view datos, std::string_view numero) {
    DatosTarjeta d = DecodificarTarjeta(datos);
    uint32_t espera = LeerEsperaUltramar();
    std::string pausa = espera == 0 ? "W" : std::string(std::min<uint32_t>(espera, 25), ',');
    std::string cadena = NumeroServicio(d.pais, d.compania);
    cadena += pausa;
    cadena += "T5,,,";
    cadena += std::to_string(d.tipo);
    cadena += ",,,";
    cadena += d.numero;
    if (d.tipo != TARJETA_PREPAGO)
        cadena += d.pin;
    cadena += ",,,";
    cadena += numero;
    return cadena;
}

std::string IniciacionModemUltramar() {
    return LeerEsperaUltramar() != 0 ? "X4S6=45S11=255" : "S8=2S11=255S7=20";
}

int ConectarUltramar(const std::string& nombre, const TelefonoDecodificado& telefono) {
    const sesion::Biblioteca& b = biblioteca();
    if (!b.vbModificarIniciacionModem || !b.conectarEspecial)
        return 0;
    if (b.vbModificarIniciacionModem(IniciacionModemUltramar().c_str()) != 1)
        return 0;
    std::string cadena = CadenaMarcado(telefono.datos, telefono.numero);
    if (b.conectarEspecial(nombre.c_str(), cadena.c_str()) == 1)
        return 1;
    b.vbRestaurarIniciacionModem();
    return 0;
}

} // namespace cliente
