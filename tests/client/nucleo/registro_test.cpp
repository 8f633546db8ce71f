// The program's registry helpers on a machine of their own: each type in
// its own variable, texts with their final zero, what Windows-1252 cannot
// keep, copies of a tree whole or not at all, and the listings.
#include "comun/textos_interfaz.h"
#include "maquina.h"
#include "nucleo/registro.h"
#include "platform/registry.h"

#include <gtest/gtest.h>

using namespace cliente;
namespace reg = platform::registry;

namespace {

// Checks the registry helpers by writing with one function and reading back with another, and goes
// down to the platform layer where the stored bytes matter or where the data must be of a kind the
// helpers do not write. The fixture gives a test its own temporary machine, so all of them can
// share one key without seeing each other's values. The copy tests build a small tree, copy it and
// compare both sides through the listings.
const char* const CLAVE = "Software\\Castamar\\Mirasol\\prueba";

// Google Test builds a new fixture for each test, and the machine is a member, so it lives exactly
// as long as the test.
class Registro : public ::testing::Test {
protected:
    prueba::MaquinaTemporal maquina;

    // Reads through the platform layer instead of LeerRegistro, which would hide the final zero
    // and the stored type.
    std::vector<uint8_t> crudo(const std::string& clave, const std::string& valor, uint32_t* tipo) {
        reg::Key k = 0;
        std::vector<uint8_t> datos(4096);
        // Goes in as the capacity of the buffer and comes back as the length of the value, which
        // is then used to trim the vector.
        uint32_t tamano = static_cast<uint32_t>(datos.size());
        EXPECT_EQ(reg::openKey(reg::CURRENT_USER, clave, &k), reg::OK);
        EXPECT_EQ(reg::queryValue(k, valor, tipo, datos.data(), &tamano), reg::OK);
        reg::closeKey(k);
        datos.resize(tamano);
        return datos;
    }
};

TEST_F(Registro, CadaTipoSeLeeSoloEnSuVariable) {
    ASSERT_TRUE(EscribirRegistro(HKEY_CURRENT_USER, CLAVE, "texto", "hola"));
    ASSERT_TRUE(EscribirRegistro(HKEY_CURRENT_USER, CLAVE, "numero", 0x01020304u));
    // The zero in the middle shows that binary data, unlike text, is not cut at a zero.
    ASSERT_TRUE(EscribirRegistro(HKEY_CURRENT_USER, CLAVE, "bytes", std::vector<uint8_t>{1, 0, 2}));

    // Recognisable starting values: after the failed reads they must be unchanged, so a caller can
    // load a default first and ignore the failure.
    std::string texto = "sin tocar";
    uint32_t numero = 77;
    std::vector<uint8_t> bytes{9};
    EXPECT_FALSE(LeerRegistro(HKEY_CURRENT_USER, CLAVE, "numero", &texto));
    EXPECT_FALSE(LeerRegistro(HKEY_CURRENT_USER, CLAVE, "texto", &numero));
    EXPECT_FALSE(LeerRegistro(HKEY_CURRENT_USER, CLAVE, "texto", &bytes));
    EXPECT_FALSE(LeerRegistro(HKEY_CURRENT_USER, CLAVE, "falta", &texto));
    EXPECT_EQ(texto, "sin tocar");
    EXPECT_EQ(numero, 77u);
    EXPECT_EQ(bytes, std::vector<uint8_t>{9});

    EXPECT_TRUE(LeerRegistro(HKEY_CURRENT_USER, CLAVE, "texto", &texto));
    EXPECT_TRUE(LeerRegistro(HKEY_CURRENT_USER, CLAVE, "numero", &numero));
    EXPECT_TRUE(LeerRegistro(HKEY_CURRENT_USER, CLAVE, "bytes", &bytes));
    EXPECT_EQ(texto, "hola");
    EXPECT_EQ(numero, 0x01020304u);
    EXPECT_EQ(bytes, (std::vector<uint8_t>{1, 0, 2}));
}

TEST_F(Registro, ElTextoSeGuardaConSuCeroFinalYSeCortaAlLeer) {
    // An empty text is a value of one byte, the final zero, and not a value of length zero.
    ASSERT_TRUE(EscribirRegistro(HKEY_CURRENT_USER, CLAVE, "vacio", ""));
    uint32_t tipo = 0;
    EXPECT_EQ(crudo(CLAVE, "vacio", &tipo), std::vector<uint8_t>{0});
    EXPECT_EQ(tipo, reg::REG_SZ);
    std::string texto = "x";
    EXPECT_TRUE(LeerRegistro(HKEY_CURRENT_USER, CLAVE, "vacio", &texto));
    EXPECT_EQ(texto, "");

    // Written by somebody else: zero inside, and longer than the reader's 1024 bytes.
    std::string dentro("ab\0cd", 5);
    // The length 5 given to the string keeps the inner zero, so "ab\0cd" is stored whole and the
    // reader stops at "ab".
    reg::writeString(reg::CURRENT_USER, CLAVE, "cero", dentro);
    EXPECT_TRUE(LeerRegistro(HKEY_CURRENT_USER, CLAVE, "cero", &texto));
    EXPECT_EQ(texto, "ab");
    reg::writeString(reg::CURRENT_USER, CLAVE, "largo", std::string(3000, 'x'));
    // A text that is too long is still a successful read: of the 3000 characters the first 1024
    // are returned.
    EXPECT_TRUE(LeerRegistro(HKEY_CURRENT_USER, CLAVE, "largo", &texto));
    EXPECT_EQ(texto, std::string(1024, 'x'));
}

TEST_F(Registro, UnTextoQueWindows1252NoGuardaNoSeEscribe) {
    // Both ñ and € exist in Windows-1252, as F1 and 80; the Greek letters of the next text do not,
    // and the write is refused as a whole instead of storing substitutes.
    EXPECT_TRUE(EscribirRegistro(HKEY_CURRENT_USER, CLAVE, "pais", QStringLiteral("España €")));
    EXPECT_FALSE(EscribirRegistro(HKEY_CURRENT_USER, CLAVE, "otro", QStringLiteral("Ελλάδα")));
    std::string texto;
    EXPECT_TRUE(LeerRegistro(HKEY_CURRENT_USER, CLAVE, "pais", &texto));
    // The literal is split because "a" is a hexadecimal digit and would otherwise be taken as part
    // of the \xF1 escape.
    EXPECT_EQ(texto, "Espa\xF1"
                     "a \x80");
    // The refused write must not leave even an empty value behind.
    EXPECT_FALSE(LeerRegistro(HKEY_CURRENT_USER, CLAVE, "otro", &texto));
}

TEST_F(Registro, ExisteClaveMiraElValorComoTexto) {
    EscribirRegistro(HKEY_CURRENT_USER, CLAVE, "texto", "a");
    EscribirRegistro(HKEY_CURRENT_USER, CLAVE, "numero", 1u);
    // With {} as the third field the question is about the key itself; with a name, it is about a
    // value readable as text. That is why "numero" does not count although it is there.
    EXPECT_TRUE(ExisteClave({HKEY_CURRENT_USER, CLAVE, {}}));
    EXPECT_TRUE(ExisteClave({HKEY_CURRENT_USER, CLAVE, "texto"}));
    EXPECT_FALSE(ExisteClave({HKEY_CURRENT_USER, CLAVE, "numero"}));
    EXPECT_FALSE(ExisteClave({HKEY_CURRENT_USER, std::string(CLAVE) + "\\no", {}}));
}

TEST_F(Registro, CopiarClaveCopiaElArbolEnOrden) {
    const std::string origen = std::string(CLAVE) + "\\origen";
    // "b" is written before "a" on purpose: the copy must list them in that order, which sorting
    // by name would reverse.
    EscribirRegistro(HKEY_CURRENT_USER, origen, "b", "2");
    EscribirRegistro(HKEY_CURRENT_USER, origen, "a", 1u);
    // The key "hija" has no values of its own, just a subkey, and that is enough for it to appear
    // in the copy.
    EscribirRegistro(HKEY_CURRENT_USER, origen + "\\hija\\nieta", "c", std::vector<uint8_t>{3});
    reg::Key k = 0;
    reg::createKey(reg::CURRENT_USER, origen + "\\vacia", &k);
    reg::closeKey(k);

    ASSERT_TRUE(CopiarClave({HKEY_CURRENT_USER, origen, {}},
                            {HKEY_CURRENT_USER, std::string(CLAVE) + "\\copia", {}}));
    const std::string copia = std::string(CLAVE) + "\\copia";
    auto valores = ListarValores(HKEY_CURRENT_USER, copia);
    ASSERT_EQ(valores.size(), 2u);
    EXPECT_EQ(valores[0].nombre, "b");
    EXPECT_EQ(valores[0].texto, "2");
    EXPECT_EQ(valores[1].nombre, "a");
    EXPECT_EQ(valores[1].numero, 1u);
    std::vector<uint8_t> bytes;
    EXPECT_TRUE(LeerRegistro(HKEY_CURRENT_USER, copia + "\\hija\\nieta", "c", &bytes));
    EXPECT_EQ(bytes, std::vector<uint8_t>{3});
    // A key without values or subkeys creates nothing.
    EXPECT_EQ(ListarSubclaves(HKEY_CURRENT_USER, copia), std::vector<std::string>{"hija"});

    // Copying a source that does not exist succeeds and does not create the destination.
    EXPECT_TRUE(CopiarClave({HKEY_CURRENT_USER, "Software\\no\\existe", {}},
                            {HKEY_CURRENT_USER, "Software\\destino", {}}));
    EXPECT_FALSE(ExisteClave({HKEY_CURRENT_USER, "Software\\destino", {}}));
}

// A copy is one write: when a key of it cannot be made (here one level past
// the deepest the registry keeps), nothing of it is left.
TEST_F(Registro, UnaCopiaQueFallaNoDejaNada) {
    const std::string origen = std::string(CLAVE) + "\\origen";
    EscribirRegistro(HKEY_CURRENT_USER, origen + "\\x", "v", "1");
    EscribirRegistro(HKEY_CURRENT_USER, origen + "\\y\\z", "v", "2");
    // The destination at depth 511: "x" fits at 512, "y\z" does not.
    std::string destino = "Software";
    // "Software" is level 1 and the loop adds one level for each value from 2 to MAX_KEY_DEPTH -
    // 1, so the destination ends one level short of the limit.
    for (int nivel = 2; nivel < reg::MAX_KEY_DEPTH; ++nivel)
        destino += "\\n";
    EXPECT_FALSE(CopiarClave({HKEY_CURRENT_USER, origen, {}}, {HKEY_CURRENT_USER, destino, {}}));
    // "x" would have fitted by itself. Its absence shows that the part already possible is not
    // kept when "y\z" fails.
    EXPECT_FALSE(ExisteClave({HKEY_CURRENT_USER, destino + "\\x", {}}));

    // The same copy twice, and the keys then hold the same.
    const std::string copia = std::string(CLAVE) + "\\copia";
    // Leaves a source with just "x" for the second half. The copy does not exist yet, so the
    // contents differ at first.
    reg::deleteKey(reg::CURRENT_USER, origen + "\\y");
    EXPECT_FALSE(MismoContenido({HKEY_CURRENT_USER, origen, {}}, {HKEY_CURRENT_USER, copia, {}}));
    // Copying over an identical copy succeeds too and changes nothing.
    for (int vez = 0; vez < 2; ++vez)
        EXPECT_TRUE(CopiarClave({HKEY_CURRENT_USER, origen, {}}, {HKEY_CURRENT_USER, copia, {}}));
    EXPECT_TRUE(MismoContenido({HKEY_CURRENT_USER, origen, {}}, {HKEY_CURRENT_USER, copia, {}}));
    EscribirRegistro(HKEY_CURRENT_USER, copia + "\\x", "v", "otro");
    EXPECT_FALSE(MismoContenido({HKEY_CURRENT_USER, origen, {}}, {HKEY_CURRENT_USER, copia, {}}));
    // A value that differs in the destination is overwritten, so "otro" goes back to "1".
    EXPECT_TRUE(CopiarClave({HKEY_CURRENT_USER, origen, {}}, {HKEY_CURRENT_USER, copia, {}}));
    std::string v;
    EXPECT_TRUE(LeerRegistro(HKEY_CURRENT_USER, copia + "\\x", "v", &v));
    EXPECT_EQ(v, "1");
}

TEST_F(Registro, ListarValoresSaltaLosOtrosTipos) {
    reg::Key k = 0;
    reg::createKey(reg::CURRENT_USER, CLAVE, &k);
    // The length 3 counts the letter and two zeros, the one ending the string and the one ending
    // the list.
    reg::setValue(k, "multi", reg::REG_MULTI_SZ, "a\0\0", 3);
    reg::closeKey(k);
    EscribirRegistro(HKEY_CURRENT_USER, CLAVE, "texto", "t");
    auto valores = ListarValores(HKEY_CURRENT_USER, CLAVE);
    // The value of the other type is left out of the listing altogether, not returned as an empty
    // entry.
    ASSERT_EQ(valores.size(), 1u);
    EXPECT_EQ(valores[0].nombre, "texto");
    // A key that does not exist lists as empty.
    EXPECT_TRUE(ListarSubclaves(HKEY_CURRENT_USER, "Software\\no").empty());
}

} // namespace
