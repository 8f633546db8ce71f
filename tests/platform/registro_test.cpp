// The machine's registry: names, order, bytes, deletion, roots and handles,
// several processes and threads at once, a writer killed mid-write, and
// stores that are missing or damaged.
#include "escritor_registro.h"
#include "maquina.h"
#include "platform/encoding.h"
#include "platform/interaction.h"
#include "platform/machine.h"
#include "platform/registry.h"
#include "platform/window.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <malloc.h>
#include <poll.h>
#include <random>
#include <set>
#include <signal.h>
#include <spawn.h>
#include <sqlite3.h>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

// Exercises the registry store through its own calls, through SQLite opened directly on the same
// file, from separate writer processes, and on files that are damaged or short of room. Each test
// gets a temporary machine, and small helpers wrap creating, writing, reading and listing. Tests
// that replace or inspect the file close the store first; that invalidates open handles, and the
// next call opens the store again. The process tests launch a companion writer, whose committed
// counters come back through a pipe, and compare them with what the store holds.
extern char** environ;

namespace reg = platform::registry;
namespace fs = std::filesystem;
using platform::encoding::fromUtf8;

namespace {

// Stops at the first status other than OK, so the end of the list, a deleted key and a store error
// all look alike here. Tests that care about the difference call enumKey themselves.
std::vector<std::string> subclaves(reg::Key clave) {
    std::vector<std::string> nombres;
    std::string nombre;
    for (uint32_t i = 0; reg::enumKey(clave, i, &nombre) == reg::OK; ++i)
        nombres.push_back(nombre);
    return nombres;
}

// Gives the names in listing order, with the same stop at any failure as subclaves.
std::vector<std::string> valores(reg::Key clave) {
    std::vector<std::string> nombres;
    std::string nombre;
    for (uint32_t i = 0; reg::enumValue(clave, i, &nombre) == reg::OK; ++i)
        nombres.push_back(nombre);
    return nombres;
}

// Also serves to open a key that exists, since creating one again answers OK with a handle to it.
// The caller owns the handle; after a failure the result is 0, which closeKey accepts.
reg::Key crear(reg::Key padre, std::string_view ruta) {
    reg::Key clave = 0;
    EXPECT_EQ(reg::createKey(padre, ruta, &clave), reg::OK) << ruta;
    return clave;
}

// Stores exactly the bytes of the view and adds no NUL, so text values written this way are
// unterminated unless the caller includes one.
void poner(reg::Key clave, std::string_view nombre, std::string_view datos,
           uint32_t tipo = reg::REG_BINARY) {
    EXPECT_EQ(reg::setValue(clave, nombre, tipo, datos.data(), static_cast<uint32_t>(datos.size())),
              reg::OK)
        << nombre;
}

// The value's bytes, or "<missing>".
std::string leer(reg::Key clave, std::string_view nombre, uint32_t* tipo = nullptr) {
    // Two calls: the first, without a buffer, learns the size, and the second fetches the bytes.
    // Any failure of the first gives "<missing>", not just an absent value.
    uint32_t tamano = 0;
    if (reg::queryValue(clave, nombre, tipo, nullptr, &tamano) != reg::OK)
        return "<missing>";
    // An empty value still gives a non-null pointer here, so the second call is a real read and
    // not another size query.
    std::string datos(tamano, '\0');
    EXPECT_EQ(reg::queryValue(clave, nombre, tipo, datos.data(), &tamano), reg::OK);
    return datos;
}

class Registro : public ::testing::Test {
protected:
    // A new root for each test, so every test starts with an empty store.
    prueba::MaquinaTemporal maquina;
};

TEST_F(Registro, NombresSinDistinguirMayusculasConSuGrafia) {
    // Starts as the opposite of the expected answer, so the check below proves that createKey
    // wrote it.
    bool existia = true;
    reg::Key clave = 0;
    ASSERT_EQ(reg::createKey(reg::LOCAL_MACHINE, fromUtf8("Software\\Compañías"), &clave, &existia),
              reg::OK);
    EXPECT_FALSE(existia);
    reg::Key otra = 0;
    ASSERT_EQ(reg::createKey(reg::LOCAL_MACHINE, fromUtf8("SOFTWARE\\COMPAÑÍAS"), &otra, &existia),
              reg::OK);
    EXPECT_TRUE(existia);
    reg::Key software = 0;
    ASSERT_EQ(reg::openKey(reg::LOCAL_MACHINE, "software", &software), reg::OK);
    // One key came out of the two calls, and it keeps the spelling of the first, not that of the
    // later capitals.
    EXPECT_EQ(subclaves(software), std::vector<std::string>{fromUtf8("Compañías")});

    // Written through two handles to the same key and under two spellings: the second write
    // replaces the data, while the name stays as first written.
    poner(clave, fromUtf8("Número"), "uno");
    poner(otra, fromUtf8("NÚMERO"), "dos");
    EXPECT_EQ(valores(clave), std::vector<std::string>{fromUtf8("Número")});
    EXPECT_EQ(leer(clave, fromUtf8("número")), "dos");

    // The letters whose upper case lies outside the accented block.
    crear(reg::LOCAL_MACHINE, fromUtf8("ÿšœž"));
    reg::Key mayusculas = 0;
    EXPECT_EQ(reg::openKey(reg::LOCAL_MACHINE, fromUtf8("ŸŠŒŽ"), &mayusculas), reg::OK);
    // An accent is not a case: these are other names.
    EXPECT_EQ(reg::openKey(reg::LOCAL_MACHINE, fromUtf8("Software\\Companias"), &mayusculas),
              reg::NOT_FOUND);
    EXPECT_EQ(leer(clave, "Numero"), "<missing>");
}

TEST_F(Registro, EnumeraEnOrdenDeCreacion) {
    reg::Key raiz = crear(reg::CURRENT_USER, "Orden");
    // Neither alphabetical nor grouped by case, so a listing sorted by name or by folded name
    // would fail the comparison.
    for (const char* nombre : {"zeta", "Alfa", "medio", "BETA"})
        reg::closeKey(crear(raiz, nombre));
    EXPECT_EQ(subclaves(raiz), (std::vector<std::string>{"zeta", "Alfa", "medio", "BETA"}));
    std::string nombre;
    EXPECT_EQ(reg::enumKey(raiz, 4, &nombre), reg::NO_MORE_ITEMS);

    for (const char* valor : {"z", "a", "m"})
        poner(raiz, valor, "1");
    poner(raiz, "Z", "replaced"); // keeps its place
    ASSERT_EQ(reg::deleteValue(raiz, "a"), reg::OK);
    poner(raiz, "a", "again"); // goes to the end
    EXPECT_EQ(valores(raiz), (std::vector<std::string>{"z", "m", "a"}));
    EXPECT_EQ(leer(raiz, "z"), "replaced");
    EXPECT_EQ(reg::enumValue(raiz, 3, &nombre), reg::NO_MORE_ITEMS);

    // A deleted key created again is a new key, at the end.
    ASSERT_EQ(reg::deleteKey(raiz, "zeta"), reg::OK);
    reg::closeKey(crear(raiz, "ZETA"));
    EXPECT_EQ(subclaves(raiz), (std::vector<std::string>{"Alfa", "medio", "BETA", "ZETA"}));
}

// A key's subkeys with their values in one read, and their count, agree
// with listing them one by one: in creation order, values in theirs, a
// subkey without values once, the grandchildren not at all.
TEST_F(Registro, SubclavesConSusValoresDeUnaVez) {
    reg::Key raiz = crear(reg::CURRENT_USER, "Lote");
    reg::Key b = crear(raiz, "b");
    poner(b, "dos", "2", reg::REG_SZ);
    // The length is given because the bytes contain NULs; built from the bare literal, the string
    // would end after the first byte.
    poner(b, "uno", std::string("\x01\0\0\0", 4), reg::REG_DWORD);
    reg::closeKey(crear(raiz, "vacia"));
    reg::Key a = crear(raiz, fromUtf8("Árbol"));
    poner(a, "x", "");
    poner(crear(a, "nieta"), "oculto", "no");
    poner(b, "DOS", "otra vez", reg::REG_SZ); // replaced, in its place

    std::vector<std::string> filas;
    // Flattens each row to "key/value/type/data". A null value name marks a subkey without values
    // and becomes "-", which is how "vacia/-/0/" comes about.
    auto tomar = [&](std::string_view clave, const std::string* valor, uint32_t tipo,
                     std::string_view datos) {
        filas.push_back(std::string(clave) + "/" + (valor ? *valor : "-") + "/" +
                        std::to_string(tipo) + "/" + std::string(datos));
    };
    ASSERT_EQ(reg::readSubkeyValues(reg::CURRENT_USER, "Lote", tomar), reg::OK);
    // The length 12 is the eight characters of "b/uno/4/" plus the four data bytes, three of which
    // are NUL.
    EXPECT_EQ(filas,
              (std::vector<std::string>{"b/dos/1/otra vez", std::string("b/uno/4/\x01\0\0\0", 12),
                                        "vacia/-/0/", fromUtf8("Árbol/x/3/")}));
    filas.clear();
    ASSERT_EQ(reg::readSubkeyValues(raiz, {}, tomar), reg::OK);
    // Three subkeys but four rows: two for "b", one for the empty subkey and one for "Árbol". The
    // value of the grandchild adds none.
    EXPECT_EQ(filas.size(), 4u);
    uint32_t cuenta = 0;
    EXPECT_EQ(reg::countSubkeys(reg::CURRENT_USER, "lote", &cuenta), reg::OK);
    EXPECT_EQ(cuenta, 3u);
    EXPECT_EQ(reg::countSubkeys(a, {}, &cuenta), reg::OK);
    EXPECT_EQ(cuenta, 1u);
    EXPECT_EQ(reg::countSubkeys(reg::CURRENT_USER, "Lote\\nada", &cuenta), reg::NOT_FOUND);
    EXPECT_EQ(reg::readSubkeyValues(reg::CURRENT_USER, "Lote\\nada", tomar), reg::NOT_FOUND);
    EXPECT_EQ(reg::countSubkeys(raiz, {}, nullptr), reg::INVALID_PARAMETER);
}

// A listing by consecutive indexes continues after the last item it gave:
// every item that exists throughout it is answered once, in order, whoever
// writes the key meanwhile. What this process writes is always seen; what
// another connection to the store (as another process) writes may be seen or
// not.
TEST_F(Registro, EnumeraBienMientrasSeEscribeLaClave) {
    reg::Key clave = crear(reg::LOCAL_MACHINE, "Lista");
    std::vector<std::string> todos;
    for (int i = 0; i < 600; ++i) {
        todos.push_back("v" + std::to_string(i));
        // Value i holds i bytes, so the rows range from empty to 599 bytes.
        poner(clave, todos.back(), std::string(i, 'x'));
    }
    EXPECT_EQ(valores(clave), todos); // in batches that grow as it goes

    // A second handle to the same key: the listing runs on the first, and has to notice writes
    // made through this one.
    reg::Key otra = crear(reg::LOCAL_MACHINE, "Lista");
    std::vector<std::string> vistos;
    std::string nombre;
    std::vector<uint8_t> datos;
    for (uint32_t i = 0; reg::enumValue(clave, i, &nombre, nullptr, &datos) == reg::OK; ++i) {
        vistos.push_back(nombre);
        if (nombre == "v5") {
            EXPECT_EQ(std::string(datos.begin(), datos.end()), "replaced in place");
        }
        if (i != 3)
            continue;
        // With "v1" gone, index 4 counted from the start would be "v5" and "v4" would be skipped.
        // Continuing after the last item given avoids that.
        ASSERT_EQ(reg::deleteValue(otra, "v1"), reg::OK); // already given
        ASSERT_EQ(reg::deleteValue(otra, "v6"), reg::OK); // not reached yet
        poner(otra, "v5", "replaced in place");
        poner(otra, "v600", "x");
    }
    std::vector<std::string> esperados = todos;
    // Just "v6" is missing from what was seen: "v1" had been answered before its deletion, and
    // "v600" was added in time to be listed at the end.
    esperados.erase(esperados.begin() + 6);
    esperados.push_back("v600");
    EXPECT_EQ(vistos, esperados);

    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(platform::machine::registryFile().c_str(), &db), SQLITE_OK);
    // Makes this connection wait up to five seconds for a lock held by the store instead of
    // failing at once.
    sqlite3_busy_timeout(db, 5000);
    vistos.clear();
    for (uint32_t i = 0; reg::enumValue(clave, i, &nombre) == reg::OK; ++i) {
        vistos.push_back(nombre);
        if (i != 3)
            continue;
        // Writes behind the store's back, on the same key as "v0". The new row needs its folded
        // name as well, since names are looked up by that column.
        ASSERT_EQ(sqlite3_exec(db,
                               "DELETE FROM key_values WHERE folded = CAST('V7' AS BLOB);"
                               "INSERT INTO key_values(key, name, folded, type, data) "
                               "SELECT key, CAST('otro' AS BLOB), CAST('OTRO' AS BLOB), 3, x'' "
                               "FROM key_values WHERE folded = CAST('V0' AS BLOB)",
                               nullptr, nullptr, nullptr),
                  SQLITE_OK);
    }
    sqlite3_close(db);
    // Both outcomes are allowed for these two, depending on whether the rows had been read ahead,
    // so they may appear at most once and are then left out of the comparison.
    for (const char* cambiado : {"v7", "otro"}) {
        auto n = std::count(vistos.begin(), vistos.end(), cambiado);
        EXPECT_LE(n, 1) << cambiado;
        vistos.erase(std::remove(vistos.begin(), vistos.end(), cambiado), vistos.end());
    }
    // The list now stands at 598 names: 600 originals without "v1", "v6" and "v7", plus "v600".
    for (const char* ido : {"v1", "v7"})
        esperados.erase(std::find(esperados.begin(), esperados.end(), ido));
    EXPECT_EQ(vistos, esperados);

    // Deleting as it goes: the same index again gives the item that followed.
    for (uint32_t i = 0; reg::enumValue(clave, i, &nombre) == reg::OK;) {
        // Matches "v20" to "v29", ten names. "v2" is too short and "v200" too long. After a
        // deletion the index stays put, because the following item has moved into its place.
        if (nombre.size() == 3 && nombre[1] == '2')
            ASSERT_EQ(reg::deleteValue(clave, nombre), reg::OK);
        else
            ++i;
    }
    auto quedan = valores(clave);
    // 598 names, plus "otro", minus the ten deleted, leaves 589.
    EXPECT_EQ(quedan.size(), esperados.size() + 1 - 10); // "otro" is there now
    EXPECT_EQ(std::count_if(quedan.begin(), quedan.end(),
                            [](const std::string& n) { return n.size() == 3 && n[1] == '2'; }),
              0);
    // Index 0 again and again while deleting empties the key.
    while (reg::enumValue(clave, 0, &nombre) == reg::OK)
        ASSERT_EQ(reg::deleteValue(clave, nombre), reg::OK);
    EXPECT_EQ(valores(clave), std::vector<std::string>{});
    ASSERT_EQ(reg::deleteKey(reg::LOCAL_MACHINE, "Lista"), reg::OK);
    // The handle outlives its key: a listing that was under way answers that the key is gone, not
    // that it has no more items.
    EXPECT_EQ(reg::enumValue(clave, 0, &nombre), reg::KEY_DELETED);
    // An index out of turn counts from the start.
    reg::Key orden = crear(reg::CURRENT_USER, "Orden");
    for (const char* sub : {"a", "b", "c", "d"})
        reg::closeKey(crear(orden, sub));
    // Jumps backwards, forwards and repeats an index, so no step can be answered by merely taking
    // the next row.
    for (uint32_t i : {2u, 0u, 3u, 1u, 2u, 2u}) {
        ASSERT_EQ(reg::enumKey(orden, i, &nombre), reg::OK);
        EXPECT_EQ(nombre, std::string(1, static_cast<char>('a' + i))) << i;
    }
}

// Past its last item a listing still sees at once what this process adds,
// and what another connection adds once the rows it read ahead are older than
// 50 ms.
TEST_F(Registro, ElFinDeUnListadoNoTapaLoQueSeAnade) {
    reg::Key clave = crear(reg::LOCAL_MACHINE, "Final");
    for (const char* sub : {"a", "b"})
        reg::closeKey(crear(clave, sub));
    std::string nombre;
    // Lists from index 0 up to `cuantos`, which leaves the listing standing just after that item.
    // An ASSERT inside the lambda leaves the lambda, not the test.
    auto hastaElFinal = [&](uint32_t cuantos) {
        for (uint32_t i = 0; i < cuantos; ++i)
            ASSERT_EQ(reg::enumKey(clave, i, &nombre), reg::OK) << i;
    };

    // The listing now stands after "b", the last item. The new key has to turn up at index 2 even
    // if the end had already been read.
    hastaElFinal(2);
    reg::closeKey(crear(clave, "c"));
    ASSERT_EQ(reg::enumKey(clave, 2, &nombre), reg::OK);
    EXPECT_EQ(nombre, "c");
    EXPECT_EQ(reg::enumKey(clave, 3, &nombre), reg::NO_MORE_ITEMS);

    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(platform::machine::registryFile().c_str(), &db), SQLITE_OK);
    sqlite3_busy_timeout(db, 5000);
    // Lists again from the start, so that any rows read ahead date from before the other
    // connection's insert.
    hastaElFinal(3);
    ASSERT_EQ(sqlite3_exec(db,
                           "INSERT INTO keys(parent, name, folded) SELECT id, CAST('d' AS BLOB), "
                           "CAST('D' AS BLOB) FROM keys WHERE folded = CAST('FINAL' AS BLOB)",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    sqlite3_close(db);
    // Ten milliseconds beyond the age at which rows read ahead stop being used; without the wait
    // the new key might rightly be missed.
    std::this_thread::sleep_for(std::chrono::milliseconds(60));
    ASSERT_EQ(reg::enumKey(clave, 3, &nombre), reg::OK);
    EXPECT_EQ(nombre, "d");
    EXPECT_EQ(reg::enumKey(clave, 4, &nombre), reg::NO_MORE_ITEMS);
    reg::closeKey(clave);
}

// What a listing holds while it runs stays bounded whatever rows it meets:
// of the rows it has answered, it keeps the room of ordinary ones only.
// Here each read ahead ends at a large value after more small ones than the
// last, so that, were every row's room kept, the large ones would all stay.
TEST_F(Registro, UnListadoNoRetieneLasFilasGrandes) {
    reg::Key clave = crear(reg::LOCAL_MACHINE, "Lista");
    const std::string grande(300 * 1024, 'g');
    // One write for all 3239 values, instead of a commit for each.
    ASSERT_EQ(reg::atomically([&] {
                  int n = 0;
                  // Round n writes n small values and then a large one, so the distance between
                  // large values grows by one each time, following the growth of the batches.
                  for (int pequenos = 1; pequenos < 80; ++pequenos) {
                      for (int i = 0; i <= pequenos; ++i) {
                          std::string_view datos =
                              i < pequenos ? std::string_view("pequeno") : grande;
                          poner(clave, "v" + std::to_string(n++), datos);
                      }
                  }
                  return reg::OK;
              }),
              reg::OK);
    std::string nombre;
    std::vector<uint8_t> datos;
    // The bytes that malloc has handed out at this moment. Taken before the listing starts, so
    // that what the test itself holds is not counted.
    const size_t antes = ::mallinfo2().uordblks;
    size_t pico = antes;
    uint32_t i = 0;
    for (; reg::enumValue(clave, i, &nombre, nullptr, &datos) == reg::OK; ++i)
        pico = std::max(pico, ::mallinfo2().uordblks);
    // The small values add up to 1 + 2 + ... + 79 = 3160, and there are 79 large ones, 3239 in
    // all. A listing cut short would make the memory check meaningless.
    EXPECT_EQ(i, 79u * 80 / 2 + 79);
    EXPECT_LT(pico - antes, 4u << 20); // 79 values of 300 kB: 23 MB
    reg::closeKey(clave);
}

// Names at most 255 (keys) and 16383 (values) characters, keys at most 512
// levels below their root, value data at most 1 MiB; whatever passes them is
// a bad argument.
TEST_F(Registro, LimitesDeNombresYProfundidad) {
    // Builds a path of that many levels from the names n0 to n9 in turn: three levels give
    // "n0\n1\n2".
    auto profunda = [](int niveles) {
        std::string ruta;
        for (int i = 0; i < niveles; ++i)
            ruta += (i ? "\\" : "") + std::string("n") + std::to_string(i % 10);
        return ruta;
    };
    struct Caso {
        const char* nombre;
        std::string ruta;
        reg::Status esperado;
    };
    // The expected status is that of createKey. The last case shows that extra separators at
    // either end add no levels: it reaches the same key as the plain path of 512.
    const Caso claves[] = {
        {"255 caracteres", std::string(255, 'k'), reg::OK},
        {"256 caracteres", std::string(256, 'k'), reg::INVALID_PARAMETER},
        {"256 en medio", "a\\" + std::string(256, 'k') + "\\b", reg::INVALID_PARAMETER},
        {"512 niveles", profunda(512), reg::OK},
        {"513 niveles", profunda(513), reg::INVALID_PARAMETER},
        {"20000 niveles", profunda(20000), reg::INVALID_PARAMETER},
        {"separadores de sobra", "\\\\" + profunda(512) + "\\\\", reg::OK},
    };
    for (const Caso& c : claves) {
        reg::Key clave = 0;
        EXPECT_EQ(reg::createKey(reg::USERS, c.ruta, &clave), c.esperado) << c.nombre;
        // After a refused creation the handle is still 0, and closing 0 is harmless.
        reg::closeKey(clave);
        // A path beyond the limits is refused as a bad argument on opening too, instead of being
        // reported as not found.
        EXPECT_EQ(reg::openKey(reg::USERS, c.ruta, &clave),
                  c.esperado == reg::OK ? reg::OK : reg::INVALID_PARAMETER)
            << c.nombre;
        reg::closeKey(clave);
    }
    // The depth counts from the root, whatever handle the path starts at.
    reg::Key abajo = crear(reg::USERS, profunda(500));
    reg::Key clave = 0;
    // 500 + 12 = 512 levels, exactly the limit.
    EXPECT_EQ(reg::createKey(abajo, profunda(12), &clave), reg::OK);
    reg::closeKey(clave);
    // 513 levels from the root cannot be created. Opening the same path answers that it is not
    // found, since its 13 levels are acceptable by themselves and no such key can exist.
    EXPECT_EQ(reg::createKey(abajo, profunda(13), &clave), reg::INVALID_PARAMETER);
    EXPECT_EQ(reg::openKey(abajo, profunda(13), &clave), reg::NOT_FOUND);
    // The path of 512 levels is the key made above from 500 + 12, as the names repeat every ten
    // levels. Its empty list shows that the refused thirteenth level left nothing behind.
    EXPECT_EQ(subclaves(crear(reg::USERS, profunda(512))), std::vector<std::string>{});

    // The longest name allowed; the single character added further down makes writing, reading and
    // deleting it all bad arguments.
    std::string largo(reg::MAX_VALUE_NAME, 'v');
    uint32_t uno = 1;
    uint32_t tamano = 4;
    EXPECT_EQ(reg::setValue(abajo, largo, reg::REG_DWORD, &uno, 4), reg::OK);
    EXPECT_EQ(reg::queryValue(abajo, largo, nullptr, &uno, &tamano), reg::OK);
    largo += 'v';
    EXPECT_EQ(reg::setValue(abajo, largo, reg::REG_DWORD, &uno, 4), reg::INVALID_PARAMETER);
    EXPECT_EQ(reg::queryValue(abajo, largo, nullptr, &uno, &tamano), reg::INVALID_PARAMETER);
    EXPECT_EQ(reg::deleteValue(abajo, largo), reg::INVALID_PARAMETER);
    EXPECT_EQ(reg::writeString(reg::USERS, std::string(256, 'k'), "v", "x"),
              reg::INVALID_PARAMETER);
    // The one value is the longest allowed name. The refused one left no row.
    EXPECT_EQ(valores(abajo).size(), 1u);

    std::string datos(reg::MAX_VALUE_DATA, 'd');
    poner(abajo, "mayor", datos);
    EXPECT_EQ(leer(abajo, "mayor"), datos);
    datos += 'd';
    EXPECT_EQ(reg::setValue(abajo, "mayor", reg::REG_BINARY, datos.data(),
                            static_cast<uint32_t>(datos.size())),
              reg::INVALID_PARAMETER);
    // The refused write, one byte over the limit, has left the earlier value whole.
    EXPECT_EQ(leer(abajo, "mayor").size(), reg::MAX_VALUE_DATA);
    auto antes = subclaves(reg::USERS);
    datos.pop_back(); // with the text's NUL, one byte too many again
    EXPECT_EQ(reg::writeString(reg::USERS, "Nueva", "v", datos), reg::INVALID_PARAMETER);
    EXPECT_EQ(subclaves(reg::USERS), antes); // no "Nueva" left behind
}

TEST_F(Registro, EscrituraAtomica) {
    // Set inside the body and used after it, to see what becomes of a handle opened in a write
    // that is undone and in one that is kept.
    reg::Key dentro = 0;
    // Makes a body that performs the same writes and then answers `respuesta`, the status that
    // decides whether they are kept. It is captured by value because the parameter is gone by the
    // time the body runs.
    auto cuerpo = [&](reg::Status respuesta) {
        return [&, respuesta] {
            EXPECT_EQ(reg::writeString(reg::LOCAL_MACHINE, "Junta\\A", "v", "1"), reg::OK);
            EXPECT_EQ(reg::createKey(reg::LOCAL_MACHINE, "Junta\\B", &dentro), reg::OK);
            poner(dentro, "w", "2");
            EXPECT_EQ(reg::deleteKey(reg::LOCAL_MACHINE, "Previa"), reg::OK);
            // A nested call joins the outer write.
            EXPECT_EQ(reg::atomically(
                          [] { return reg::writeString(reg::LOCAL_MACHINE, "Junta", "n", "3"); }),
                      reg::OK);
            return respuesta;
        };
    };
    reg::closeKey(crear(reg::LOCAL_MACHINE, "Previa"));
    // Every call inside succeeds, yet the final status undoes them all, including the nested write
    // and the deletion of "Previa".
    EXPECT_EQ(reg::atomically(cuerpo(reg::NOT_FOUND)), reg::NOT_FOUND);
    std::string texto;
    EXPECT_FALSE(reg::readString(reg::LOCAL_MACHINE, "Junta\\A", "v", &texto));
    EXPECT_FALSE(reg::readString(reg::LOCAL_MACHINE, "Junta", "n", &texto));
    EXPECT_EQ(subclaves(reg::LOCAL_MACHINE), std::vector<std::string>{"Previa"});
    EXPECT_EQ(reg::closeKey(dentro), reg::INVALID_HANDLE); // closed with what it opened

    // The same body answering OK is kept: "Previa" goes, "Junta" stays, and the handle opened
    // inside goes on working.
    EXPECT_EQ(reg::atomically(cuerpo(reg::OK)), reg::OK);
    EXPECT_EQ(subclaves(reg::LOCAL_MACHINE), std::vector<std::string>{"Junta"});
    EXPECT_EQ(leer(dentro, "w"), "2");
    EXPECT_TRUE(reg::readString(reg::LOCAL_MACHINE, "Junta", "n", &texto));
    reg::closeKey(dentro);
}

// A store made before the listing indexes existed gets them at its first
// use and keeps its contents.
TEST_F(Registro, AlmacenSinIndicesLosRecibe) {
    ASSERT_EQ(reg::writeString(reg::LOCAL_MACHINE, "Vieja", "v", "1"), reg::OK);
    // The store has to be opened anew after the indexes are dropped, because they are restored on
    // opening.
    reg::closeStore();
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(platform::machine::registryFile().c_str(), &db), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(db, "DROP INDEX keys_by_parent; DROP INDEX key_values_by_key", nullptr,
                           nullptr, nullptr),
              SQLITE_OK);
    std::string texto;
    // A read is enough to bring the indexes back; no write is needed.
    EXPECT_TRUE(reg::readString(reg::LOCAL_MACHINE, "Vieja", "v", &texto));
    EXPECT_EQ(texto, "1");
    sqlite3_stmt* indices = nullptr;
    // Asks SQLite's own schema table through the separate connection, so the answer does not
    // depend on the store's code.
    sqlite3_prepare_v2(db,
                       "SELECT count(*) FROM sqlite_schema WHERE type = 'index' AND name IN "
                       "('keys_by_parent', 'key_values_by_key')",
                       -1, &indices, nullptr);
    ASSERT_EQ(sqlite3_step(indices), SQLITE_ROW);
    EXPECT_EQ(sqlite3_column_int(indices, 0), 2);
    sqlite3_finalize(indices);
    sqlite3_close(db);
}

TEST_F(Registro, DevuelveExactamenteLosBytesEscritos) {
    struct Caso {
        const char* nombre;
        uint32_t tipo;
        std::string datos;
    };
    std::string binario;
    for (int b = 0; b < 256; ++b)
        binario += static_cast<char>(b);
    // Strings with NULs are given their length, or the constructor would stop at the first one.
    // The last case, with an empty name, is the key's default value.
    const Caso casos[] = {
        {"texto con NUL", reg::REG_SZ, std::string("abc\0", 4)},
        {"texto sin NUL", reg::REG_SZ, "abc"},
        {"texto vacio", reg::REG_SZ, std::string(1, '\0')},
        {"nada", reg::REG_BINARY, ""},
        {"cada byte", reg::REG_BINARY, binario},
        {"varios textos", reg::REG_MULTI_SZ, std::string("a\0b\0\0", 5)},
        {"grande", reg::REG_BINARY, std::string(100000, '\xA5')},
        {"tipo propio", 0x1234, "x"},
        {"", reg::REG_SZ, std::string("por defecto\0", 12)},
    };
    reg::Key clave = crear(reg::LOCAL_MACHINE, "Bytes");
    for (const Caso& c : casos)
        poner(clave, c.nombre, c.datos, c.tipo);
    reg::closeStore(); // read back from the file, not from anything kept in memory
    // Closing the store invalidated the earlier handle, so the key has to be opened again.
    clave = crear(reg::LOCAL_MACHINE, "Bytes");
    for (const Caso& c : casos) {
        uint32_t tipo = 0;
        EXPECT_EQ(leer(clave, c.nombre, &tipo), c.datos) << c.nombre;
        EXPECT_EQ(tipo, c.tipo) << c.nombre;
    }

    // A buffer of exactly the size takes the value; one byte less takes
    // nothing and learns the size.
    char buffer[8];
    // The filler shows which bytes a call touched: a fifth byte still "#" after a read of four
    // means nothing was written past the value.
    std::memset(buffer, '#', sizeof buffer);
    uint32_t tipo = 0;
    uint32_t tamano = 4;
    EXPECT_EQ(reg::queryValue(clave, "texto con NUL", &tipo, buffer, &tamano), reg::OK);
    EXPECT_EQ(std::string(buffer, 5), std::string("abc\0#", 5));
    std::memset(buffer, '#', sizeof buffer);
    // One byte short: the call reports the needed size, 4, and the type, and leaves the buffer
    // untouched instead of filling it partly.
    tamano = 3;
    EXPECT_EQ(reg::queryValue(clave, "texto con NUL", &tipo, buffer, &tamano), reg::MORE_DATA);
    EXPECT_EQ(tamano, 4u);
    EXPECT_EQ(tipo, reg::REG_SZ);
    EXPECT_EQ(std::string(buffer, 4), "####");
    tamano = 0;
    EXPECT_EQ(reg::queryValue(clave, "ausente", &tipo, buffer, &tamano), reg::NOT_FOUND);
    // An empty value is a success with size 0, unlike the absent one above.
    EXPECT_EQ(reg::queryValue(clave, "nada", &tipo, buffer, &tamano), reg::OK);
    EXPECT_EQ(tamano, 0u);
}

TEST_F(Registro, ConvenienciasDeTextoYEntero) {
    ASSERT_EQ(reg::writeString(reg::LOCAL_MACHINE, "A\\B", "texto", fromUtf8("Línea")), reg::OK);
    ASSERT_EQ(reg::writeDword(reg::LOCAL_MACHINE, "A\\B", "entero", 0x01020304), reg::OK);
    reg::Key clave = crear(reg::LOCAL_MACHINE, "A\\B");
    // writeString stores the terminating NUL, and readString below takes it off again.
    EXPECT_EQ(leer(clave, "texto"), fromUtf8("Línea") + '\0');
    // Integers are stored with the least significant byte first.
    EXPECT_EQ(leer(clave, "entero"), "\x04\x03\x02\x01");

    std::string texto;
    uint32_t entero = 0;
    EXPECT_TRUE(reg::readString(reg::LOCAL_MACHINE, "a\\b", "TEXTO", &texto));
    EXPECT_EQ(texto, fromUtf8("Línea"));
    EXPECT_TRUE(reg::readDword(reg::LOCAL_MACHINE, "A\\B", "entero", &entero));
    EXPECT_EQ(entero, 0x01020304u);
    // Text stored without its NUL reads back the same, so readString does not cut the last
    // character blindly.
    poner(clave, "sin NUL", "abc", reg::REG_SZ);
    EXPECT_TRUE(reg::readString(reg::LOCAL_MACHINE, "A\\B", "sin NUL", &texto));
    EXPECT_EQ(texto, "abc");
    // Both readers check the stored type: an integer is not given as text, nor text as an integer.
    EXPECT_FALSE(reg::readString(reg::LOCAL_MACHINE, "A\\B", "entero", &texto));
    EXPECT_FALSE(reg::readDword(reg::LOCAL_MACHINE, "A\\B", "texto", &entero));
    EXPECT_FALSE(reg::readString(reg::LOCAL_MACHINE, "A\\C", "texto", &texto));

    // The value as stored, type and bytes, in one call.
    uint32_t tipo = 0;
    std::string datos;
    EXPECT_EQ(reg::readValue(reg::LOCAL_MACHINE, "a\\B", "Texto", &tipo, &datos), reg::OK);
    EXPECT_EQ(tipo, reg::REG_SZ);
    EXPECT_EQ(datos, fromUtf8("Línea") + '\0');
    EXPECT_EQ(reg::readValue(reg::LOCAL_MACHINE, "A\\B", "falta", &tipo, &datos), reg::NOT_FOUND);
    EXPECT_EQ(reg::readValue(reg::LOCAL_MACHINE, "A\\C", "texto", &tipo, &datos), reg::NOT_FOUND);
    // Unlike queryValue, this call does not accept a missing type pointer.
    EXPECT_EQ(reg::readValue(reg::LOCAL_MACHINE, "A\\B", "texto", nullptr, &datos),
              reg::INVALID_PARAMETER);
}

TEST_F(Registro, BorraLaClaveConTodoLoQueCuelga) {
    reg::Key abajo = crear(reg::LOCAL_MACHINE, "Arbol\\Rama\\Hoja\\Punta");
    poner(abajo, "v", "1");
    reg::Key rama = crear(reg::LOCAL_MACHINE, "Arbol\\Rama");
    poner(rama, "w", "2");
    reg::closeKey(crear(reg::LOCAL_MACHINE, "Arbol\\Rama\\Otra"));
    reg::Key arbol = crear(reg::LOCAL_MACHINE, "Arbol");
    reg::closeKey(crear(reg::LOCAL_MACHINE, "Arbol\\Hermana"));

    // Deleted through its parent's handle and in other capitals; the whole branch goes, while its
    // sibling "Hermana" stays.
    ASSERT_EQ(reg::deleteKey(arbol, "RAMA"), reg::OK);
    EXPECT_EQ(subclaves(arbol), std::vector<std::string>{"Hermana"});
    reg::Key clave = 0;
    EXPECT_EQ(reg::openKey(reg::LOCAL_MACHINE, "Arbol\\Rama\\Hoja", &clave), reg::NOT_FOUND);
    EXPECT_EQ(reg::deleteKey(arbol, "Rama"), reg::NOT_FOUND);

    // Handles still open below the deleted key.
    std::string nombre;
    EXPECT_EQ(reg::queryValue(rama, "w", nullptr, nullptr, nullptr), reg::KEY_DELETED);
    // This handle is two levels below the deleted key, and it is dead as well.
    EXPECT_EQ(reg::setValue(abajo, "v", reg::REG_BINARY, "x", 1), reg::KEY_DELETED);
    EXPECT_EQ(reg::enumValue(rama, 0, &nombre), reg::KEY_DELETED);
    EXPECT_EQ(reg::createKey(rama, "Nueva", &clave), reg::KEY_DELETED);
    // An empty path means the key of the handle itself, which no longer exists.
    EXPECT_EQ(reg::openKey(rama, "", &clave), reg::KEY_DELETED);
    // A handle to a deleted key still has to be closed, and closing it succeeds.
    EXPECT_EQ(reg::closeKey(rama), reg::OK);

    // Created again, the key starts empty.
    rama = crear(reg::LOCAL_MACHINE, "Arbol\\Rama\\Hoja\\Punta");
    // The same path once held "v". The new key must not inherit it.
    EXPECT_EQ(leer(rama, "v"), "<missing>");

    // With an empty path deleteKey removes the handle's own key. A root refuses that; the next
    // line shows an ordinary key allowing it.
    EXPECT_EQ(reg::deleteKey(reg::LOCAL_MACHINE, ""), reg::ACCESS_DENIED);
    EXPECT_EQ(reg::deleteKey(arbol, ""), reg::OK);
    EXPECT_EQ(subclaves(reg::LOCAL_MACHINE), std::vector<std::string>{});

    // Nothing of the deleted keys is left in the store.
    reg::closeStore();
    // Looks at the tables directly, because orphaned rows below a deleted key could not be reached
    // through any path.
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(platform::machine::registryFile().c_str(), &db), SQLITE_OK);
    sqlite3_stmt* consulta = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(db,
                                 "SELECT (SELECT count(*) FROM keys), "
                                 "(SELECT count(*) FROM key_values)",
                                 -1, &consulta, nullptr),
              SQLITE_OK);
    ASSERT_EQ(sqlite3_step(consulta), SQLITE_ROW);
    EXPECT_EQ(sqlite3_column_int(consulta, 0), 4); // the roots
    EXPECT_EQ(sqlite3_column_int(consulta, 1), 0);
    sqlite3_finalize(consulta);
    sqlite3_close(db);
}

// A write that finds nothing to do answers at once, even while another
// connection is in the middle of a write; one that has something to do waits
// for that write to end, and then does it.
TEST_F(Registro, NadaQueEscribirNoEsperaAOtroEscritor) {
    using std::chrono::steady_clock;
    reg::Key arbol = crear(reg::LOCAL_MACHINE, "Arbol");
    reg::closeKey(crear(arbol, "Rama\\Hoja"));
    poner(arbol, "valor", "1");
    sqlite3* otro = nullptr;
    ASSERT_EQ(sqlite3_open(platform::machine::registryFile().c_str(), &otro), SQLITE_OK);
    sqlite3_busy_timeout(otro, 5000);
    // BEGIN IMMEDIATE takes the write lock at once, and the transaction stays open until somebody
    // sends COMMIT. The row goes under LOCAL_MACHINE, as the last check shows; it is inserted
    // again on each use, hence the conflict clause.
    auto escribeOtro = [&] {
        ASSERT_EQ(sqlite3_exec(otro,
                               "BEGIN IMMEDIATE; INSERT INTO keys(parent, name, folded) "
                               "VALUES (3, CAST('Otra' AS BLOB), CAST('OTRA' AS BLOB)) "
                               "ON CONFLICT DO NOTHING",
                               nullptr, nullptr, nullptr),
                  SQLITE_OK);
    };
    reg::Key clave = 0;
    struct Caso {
        const char* nombre;
        std::function<reg::Status()> llamada;
        reg::Status esperado;
    };

    escribeOtro();
    // Each of these can be settled by reading alone: what is to be deleted is absent, or the key
    // to be created exists.
    const Caso sinNadaQueHacer[] = {
        {"deleteKey Nada", [&] { return reg::deleteKey(reg::LOCAL_MACHINE, "Nada"); },
         reg::NOT_FOUND},
        {"deleteKey Arbol\\Nada", [&] { return reg::deleteKey(reg::LOCAL_MACHINE, "Arbol\\Nada"); },
         reg::NOT_FOUND},
        {"deleteKey Nada\\Mas\\Hondo",
         [&] { return reg::deleteKey(reg::LOCAL_MACHINE, "Nada\\Mas\\Hondo"); }, reg::NOT_FOUND},
        {"deleteKey bajo una asa", [&] { return reg::deleteKey(arbol, "Rama\\Nada"); },
         reg::NOT_FOUND},
        {"deleteValue", [&] { return reg::deleteValue(arbol, "otro"); }, reg::NOT_FOUND},
        {"deleteValue de la raiz", [&] { return reg::deleteValue(reg::USERS, "v"); },
         reg::NOT_FOUND},
        {"createKey de una que esta",
         [&] { return reg::createKey(reg::LOCAL_MACHINE, "Arbol\\Rama\\Hoja", &clave); }, reg::OK},
    };
    for (const Caso& c : sinNadaQueHacer) {
        auto antes = steady_clock::now();
        EXPECT_EQ(c.llamada(), c.esperado) << c.nombre;
        // The lock is held for the whole loop, so a call that asked for it would wait far longer
        // or fail.
        EXPECT_LT(steady_clock::now() - antes, std::chrono::seconds(1)) << c.nombre;
        reg::closeKey(clave);
    }
    // Releases the lock, so that each case below can start its own transaction.
    sqlite3_exec(otro, "COMMIT", nullptr, nullptr, nullptr);

    const Caso conAlgoQueHacer[] = {
        {"deleteKey", [&] { return reg::deleteKey(arbol, "Rama"); }, reg::OK},
        {"deleteValue", [&] { return reg::deleteValue(arbol, "valor"); }, reg::OK},
        {"createKey", [&] { return reg::createKey(arbol, "Nueva\\Abajo", &clave); }, reg::OK},
    };
    for (const Caso& c : conAlgoQueHacer) {
        escribeOtro();
        // The lock is already taken when the thread starts. It lets go after 300 ms, and the call
        // in this thread has to wait until then.
        std::thread confirmar([otro] {
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
            sqlite3_exec(otro, "COMMIT", nullptr, nullptr, nullptr);
        });
        auto antes = steady_clock::now();
        EXPECT_EQ(c.llamada(), c.esperado) << c.nombre;
        // Fifty milliseconds less than the pause, because the thread may begin its sleep slightly
        // before the clock is read.
        EXPECT_GE(steady_clock::now() - antes, std::chrono::milliseconds(250)) << c.nombre;
        // The commit has to be finished before the connection is used for the next case or closed.
        confirmar.join();
        reg::closeKey(clave);
    }
    sqlite3_close(otro);
    EXPECT_EQ(subclaves(arbol), std::vector<std::string>{"Nueva"});
    EXPECT_EQ(subclaves(crear(arbol, "Nueva")), std::vector<std::string>{"Abajo"});
    EXPECT_EQ(valores(arbol), std::vector<std::string>{});
    // The repeated inserts left one "Otra", and neither writer's changes were lost.
    EXPECT_EQ(subclaves(reg::LOCAL_MACHINE), (std::vector<std::string>{"Arbol", "Otra"}));
    reg::closeKey(arbol);
}

TEST_F(Registro, RaicesYAsas) {
    const reg::Key raices[] = {reg::CLASSES_ROOT, reg::CURRENT_USER, reg::LOCAL_MACHINE,
                               reg::USERS};
    // Each root stores its own number under the same path, so two roots sharing a tree would show
    // up as a wrong number below.
    for (reg::Key raiz : raices)
        ASSERT_EQ(reg::writeDword(raiz, "Prueba", "raiz", raiz), reg::OK);
    for (reg::Key raiz : raices) {
        uint32_t leido = 0;
        // Separators before and after the path are ignored, even doubled.
        EXPECT_TRUE(reg::readDword(raiz, "\\Prueba\\\\", "raiz", &leido));
        EXPECT_EQ(leido, raiz);
    }

    reg::Key clave = 0;
    std::string nombre;
    EXPECT_EQ(reg::openKey(0x80000004, "Prueba", &clave), reg::INVALID_HANDLE);
    EXPECT_EQ(reg::openKey(0, "Prueba", &clave), reg::INVALID_HANDLE);
    // The failed calls left the handle at 0.
    EXPECT_EQ(clave, 0u);
    // Closing a root or 0 does nothing and succeeds, so cleanup code needs no check for them.
    EXPECT_EQ(reg::closeKey(reg::LOCAL_MACHINE), reg::OK);
    EXPECT_EQ(reg::closeKey(0), reg::OK);
    clave = crear(reg::LOCAL_MACHINE, "Prueba");
    EXPECT_EQ(reg::closeKey(clave), reg::OK);
    // Closing an ordinary handle twice is an error, and so is any use after the close.
    EXPECT_EQ(reg::closeKey(clave), reg::INVALID_HANDLE);
    EXPECT_EQ(reg::enumValue(clave, 0, &nombre), reg::INVALID_HANDLE);

    clave = crear(reg::LOCAL_MACHINE, "Prueba");
    reg::closeStore();
    // Handles belong to the opened store: closing it ends them all, though the key itself is still
    // there when opened again.
    EXPECT_EQ(reg::queryValue(clave, "raiz", nullptr, nullptr, nullptr), reg::INVALID_HANDLE);
    clave = crear(reg::LOCAL_MACHINE, "Prueba");
    EXPECT_EQ(valores(clave), std::vector<std::string>{"raiz"});
}

TEST_F(Registro, AlmacenAusenteSeCreaAlEscribir) {
    auto carpeta = maquina.raiz() / "nueva" / "maquina";
    // Two levels of folders that do not exist yet.
    platform::machine::setRoot(carpeta);
    auto fichero = platform::machine::registryFile();

    reg::Key clave = 0;
    std::string nombre;
    // Without a file the store counts as empty: reads and deletions answer as for absent items,
    // and none of them creates the folder.
    EXPECT_EQ(reg::openKey(reg::LOCAL_MACHINE, "Software", &clave), reg::NOT_FOUND);
    EXPECT_EQ(reg::queryValue(reg::LOCAL_MACHINE, "v", nullptr, nullptr, nullptr), reg::NOT_FOUND);
    EXPECT_EQ(reg::enumKey(reg::LOCAL_MACHINE, 0, &nombre), reg::NO_MORE_ITEMS);
    EXPECT_EQ(reg::deleteKey(reg::LOCAL_MACHINE, "Software"), reg::NOT_FOUND);
    EXPECT_FALSE(fs::exists(carpeta));

    ASSERT_EQ(reg::writeString(reg::LOCAL_MACHINE, "Software", "v", "x"), reg::OK);
    struct stat estado {};
    ASSERT_EQ(::stat(fichero.c_str(), &estado), 0);
    // Readable and writable by the owner alone. The write-ahead log is checked as well, since
    // recent values are in it until a checkpoint.
    EXPECT_EQ(estado.st_mode & 0777, 0600u);
    ASSERT_EQ(::stat((fichero.string() + "-wal").c_str(), &estado), 0);
    EXPECT_EQ(estado.st_mode & 0777, 0600u);
}

// Every call on a store that cannot be used answers with the store's error.
void todoFallaCon(reg::Status esperado, const std::string& caso) {
    reg::Key clave = 0;
    std::string nombre;
    uint32_t entero = 0;
    uint32_t tamano = 4;
    EXPECT_EQ(reg::openKey(reg::LOCAL_MACHINE, "Software", &clave), esperado) << caso;
    EXPECT_EQ(reg::createKey(reg::LOCAL_MACHINE, "Software", &clave), esperado) << caso;
    // A failed creation must not leave something that looks like a handle.
    EXPECT_EQ(clave, 0u) << caso;
    EXPECT_EQ(reg::queryValue(reg::LOCAL_MACHINE, "v", nullptr, &entero, &tamano), esperado)
        << caso;
    EXPECT_EQ(reg::setValue(reg::LOCAL_MACHINE, "v", reg::REG_DWORD, &entero, 4), esperado) << caso;
    EXPECT_EQ(reg::deleteValue(reg::LOCAL_MACHINE, "v"), esperado) << caso;
    EXPECT_EQ(reg::deleteKey(reg::LOCAL_MACHINE, "Software"), esperado) << caso;
    EXPECT_EQ(reg::enumKey(reg::LOCAL_MACHINE, 0, &nombre), esperado) << caso;
    EXPECT_EQ(reg::enumValue(reg::LOCAL_MACHINE, 0, &nombre), esperado) << caso;
    // The convenience readers have no status to give, so a broken store is a plain false here, the
    // same as a missing value.
    EXPECT_FALSE(reg::readDword(reg::LOCAL_MACHINE, "Software", "v", &entero)) << caso;
}

TEST_F(Registro, AlmacenDanadoDaUnErrorClaro) {
    auto fichero = platform::machine::registryFile();
    // A store of some size, closed so that everything is in the main file.
    auto llenar = [&] {
        reg::Key clave = crear(reg::LOCAL_MACHINE, "Software\\Lleno");
        for (int i = 0; i < 200; ++i)
            poner(clave, "v" + std::to_string(i), std::string(1000, 'a' + i % 26));
        reg::closeStore();
    };
    struct Caso {
        const char* nombre;
        std::function<void()> danar;
        reg::Status esperado;
    };
    const Caso casos[] = {
        {"basura",
         [&] {
             // A fixed seed, so the junk is the same in every run.
             std::mt19937 azar(7);
             std::ofstream f(fichero, std::ios::binary);
             for (int i = 0; i < 16384; ++i)
                 f.put(static_cast<char>(azar()));
         },
         reg::BADDB},
        {"cortado a la mitad",
         [&] {
             llenar();
             fs::resize_file(fichero, fs::file_size(fichero) / 2);
         },
         reg::BADDB},
        {"cortado en la cabecera",
         [&] {
             llenar();
             // Shorter than the 100 bytes of an SQLite file header.
             fs::resize_file(fichero, 60);
         },
         reg::BADDB},
        {"cero bytes", [&] { std::ofstream(fichero, std::ios::binary); }, reg::BADDB},
        {"otra base de datos",
         [&] {
             // A sound SQLite file without the store's tables counts as damaged. So does the empty
             // file above, although SQLite itself would accept it as an empty database.
             sqlite3* db = nullptr;
             sqlite3_open(fichero.c_str(), &db);
             sqlite3_exec(db, "CREATE TABLE t(x)", nullptr, nullptr, nullptr);
             sqlite3_close(db);
         },
         reg::BADDB},
        {"un directorio", [&] { fs::create_directory(fichero); }, reg::CANTOPEN},
    };
    for (const Caso& c : casos) {
        // The store must let go of the previous file before it is replaced. The log and its index
        // go too, or SQLite could combine them with the new file.
        reg::closeStore();
        fs::remove_all(fichero);
        fs::remove(fichero.string() + "-wal");
        fs::remove(fichero.string() + "-shm");
        c.danar();
        todoFallaCon(c.esperado, c.nombre);
        // Once the file is mended, the next call gets through.
        fs::remove_all(fichero);
        // The failure must not be remembered: once the bad file is gone, a write creates a new
        // store without any explicit reopening.
        EXPECT_EQ(reg::writeDword(reg::LOCAL_MACHINE, "Software", "v", 1), reg::OK) << c.nombre;
    }

    // Damage in the middle of the file: opening reads too little to see it,
    // the calls that read it answer BADDB, and so does the whole check.
    reg::closeStore();
    fs::remove_all(fichero);
    llenar();
    std::string informe;
    EXPECT_EQ(reg::checkStore(&informe), reg::OK);
    EXPECT_EQ(informe, "ok\n");
    reg::closeStore();
    {
        std::fstream f(fichero, std::ios::in | std::ios::out | std::ios::binary);
        // Overwrites 8 KiB from the middle on, leaving the beginning, which is what opening reads,
        // intact.
        f.seekp(static_cast<std::streamoff>(fs::file_size(fichero) / 2));
        for (int i = 0; i < 8192; ++i)
            f.put('\xFF');
    }
    reg::Key lleno = 0;
    ASSERT_EQ(reg::openKey(reg::LOCAL_MACHINE, "Software\\Lleno", &lleno), reg::OK);
    // Which values are hit depends on how the pages lie, so the statuses are pooled and one BADDB
    // among them is enough.
    std::set<reg::Status> vistos;
    for (int i = 0; i < 200; ++i) {
        char datos[1000];
        uint32_t tamano = sizeof datos;
        vistos.insert(reg::queryValue(lleno, "v" + std::to_string(i), nullptr, datos, &tamano));
    }
    std::string nombre;
    std::vector<uint8_t> bytes;
    reg::Status listado = reg::OK;
    // Ends at the first status that is not OK, whether the end of the list or the damage, and that
    // status joins the others.
    for (uint32_t i = 0; listado == reg::OK; ++i)
        listado = reg::enumValue(lleno, i, &nombre, nullptr, &bytes);
    vistos.insert(listado);
    EXPECT_TRUE(vistos.count(reg::BADDB));
    EXPECT_EQ(reg::checkStore(&informe), reg::BADDB);
    EXPECT_NE(informe, "ok\n");

    // A machine folder that cannot be made.
    reg::closeStore();
    // An ordinary file where the machine folder should be: creating a key cannot open the store,
    // while a read still answers as for an absent one.
    std::ofstream(maquina.raiz() / "fichero") << "x";
    platform::machine::setRoot(maquina.raiz() / "fichero");
    reg::Key clave = 0;
    EXPECT_EQ(reg::createKey(reg::LOCAL_MACHINE, "Software", &clave), reg::CANTOPEN);
    EXPECT_EQ(reg::openKey(reg::LOCAL_MACHINE, "Software", &clave), reg::NOT_FOUND);
}

// The file-size limit of this process (RLIMIT_FSIZE) while it lives: a write
// past it fails with EFBIG, as one on a full disk fails with ENOSPC, and
// raises SIGXFSZ, which ends the process unless the store has caught it.
class LimiteDeFicheros {
public:
    // Lowers just the soft limit. The hard one stays as it was, so the destructor can raise the
    // soft limit again without privileges.
    explicit LimiteDeFicheros(rlim_t bytes) {
        ::getrlimit(RLIMIT_FSIZE, &antes_);
        rlimit limite = antes_;
        limite.rlim_cur = bytes;
        EXPECT_EQ(::setrlimit(RLIMIT_FSIZE, &limite), 0);
    }
    ~LimiteDeFicheros() { ::setrlimit(RLIMIT_FSIZE, &antes_); }
    // Not copyable, since a copy's destructor would lift the limit while the original still counts
    // on it.
    LimiteDeFicheros(const LimiteDeFicheros&) = delete;
    LimiteDeFicheros& operator=(const LimiteDeFicheros&) = delete;

private:
    rlimit antes_{};
};

// Every row of the store, read with SQLite itself.
std::string volcado() {
    // Any handle the caller holds is invalid after this.
    reg::closeStore();
    sqlite3* db = nullptr;
    std::string filas;
    EXPECT_EQ(sqlite3_open(platform::machine::registryFile().c_str(), &db), SQLITE_OK);
    // Names and data are dumped as hex so that arbitrary bytes survive as text, and the rows are
    // ordered so that equal stores give equal strings.
    for (const char* consulta :
         {"SELECT id, parent, hex(name) FROM keys ORDER BY id",
          "SELECT rowid, key, hex(name), type, hex(data) FROM key_values ORDER BY rowid"}) {
        sqlite3_exec(
            db, consulta,
            [](void* destino, int columnas, char** valores, char**) {
                auto* texto = static_cast<std::string*>(destino);
                for (int i = 0; i < columnas; ++i)
                    *texto += std::string(valores[i] ? valores[i] : "NULL") + "|";
                *texto += "\n";
                // Zero tells sqlite3_exec to go on with the next row; any other value would stop
                // it.
                return 0;
            },
            &filas, nullptr);
    }
    sqlite3_close(db);
    return filas;
}

// A write that finds no room (a full disk, the file-size limit) fails with
// DISK_FULL and leaves the store exactly as it was; what was committed stays
// even when writing it into the main file fails; a read is never told that
// the store is damaged, and once there is room again the store is whole.
TEST_F(Registro, SinEspacioNadaCambiaYNoSeDiceDanado) {
    auto fichero = platform::machine::registryFile();
    const std::string kilo(1000, 'k');
    const std::string grande(200 * 1000, 'g');
    auto llenar = [&] {
        reg::closeStore();
        for (const char* sufijo : {"", "-wal", "-shm"})
            fs::remove(fichero.string() + sufijo);
        reg::Key clave = crear(reg::LOCAL_MACHINE, "Lleno");
        for (int i = 0; i < 200; ++i)
            poner(clave, "v" + std::to_string(i), kilo);
        reg::closeKey(clave);
        reg::closeStore(); // everything in the main file, no -wal or -shm
    };
    llenar();
    // Measured with everything in the main file, because the limits below are set relative to it.
    const auto tamano = static_cast<rlim_t>(fs::file_size(fichero));

    // What is answered: a read, the large write of `atomically`, a value of
    // 200 kB, a small value in a new key.
    constexpr reg::Status BIEN = reg::OK;
    constexpr reg::Status LLENO = reg::DISK_FULL;
    struct Caso {
        const char* nombre;
        rlim_t limite;
        std::array<reg::Status, 4> esperado;
    };
    // The limit applies to each file separately and to writes alone. That is why half the store's
    // size still allows reading the whole main file and adding a small value through the log,
    // while the 200 kB value finds no room.
    const Caso casos[] = {
        {"nada", 0, {LLENO, LLENO, LLENO, LLENO}}, // not even the WAL index
        {"el indice", 40 * 1024, {BIEN, LLENO, LLENO, BIEN}},
        {"medio almacen", tamano / 2, {BIEN, LLENO, LLENO, BIEN}},
        // Committed in the WAL, but the checkpoint at the close fails.
        {"el valor grande", tamano + 20 * 1024, {BIEN, LLENO, BIEN, BIEN}},
        {"de sobra", tamano + 8 * 1024 * 1024, {BIEN, BIEN, BIEN, BIEN}},
    };
    for (const Caso& c : casos) {
        // Each case starts from a freshly filled store, so what one case wrote does not change the
        // room left in the next.
        llenar();
        const std::string antes = volcado();
        reg::Status lectura, atomica, suelta, nueva;
        {
            // In its own block, so that the limit is lifted before the checks, which need to write
            // again.
            LimiteDeFicheros limite(c.limite);
            std::string leido;
            uint32_t tipo = 0;
            lectura = reg::readValue(reg::LOCAL_MACHINE, "Lleno", "v7", &tipo, &leido);
            // More than SQLite's cache holds, so that it goes to the WAL
            // before the commit; and a body that goes on after its first
            // failure: nothing after it may be written on its own.
            atomica = reg::atomically([&] {
                // The statuses in this body are ignored on purpose of the case: 3000 values of
                // 1000 bytes make about 3 MB, and the calls go on after the first one that fails.
                reg::Key clave = 0;
                reg::createKey(reg::LOCAL_MACHINE, "Junta", &clave);
                for (int i = 0; i < 3000; ++i)
                    reg::setValue(clave, "v" + std::to_string(i), reg::REG_BINARY, kilo.data(),
                                  static_cast<uint32_t>(kilo.size()));
                reg::closeKey(clave);
                reg::writeDword(reg::LOCAL_MACHINE, "Junta\\Despues", "v", 1);
                // The body claims success even when writes inside it failed. atomically has to
                // answer DISK_FULL all the same and undo everything.
                return reg::OK;
            });
            suelta = reg::writeString(reg::LOCAL_MACHINE, "Lleno", "grande", grande);
            // Comes after the failures, so it also shows that a small write still gets through
            // once a large one has been refused.
            nueva = reg::writeDword(reg::LOCAL_MACHINE, "Nueva", "v", 1);
            reg::closeStore(); // the checkpoint, also past the limit
        }
        EXPECT_EQ((std::array<reg::Status, 4>{lectura, atomica, suelta, nueva}), c.esperado)
            << c.nombre;
        std::string informe;
        EXPECT_EQ(reg::checkStore(&informe), reg::OK) << c.nombre << ": " << informe;
        std::string texto;
        uint32_t numero = 0;
        // The comparison works both ways: a value reported as written has to be there, and one
        // reported as refused must not.
        EXPECT_EQ(reg::readString(reg::LOCAL_MACHINE, "Lleno", "grande", &texto), suelta == reg::OK)
            << c.nombre;
        EXPECT_EQ(texto.size(), suelta == reg::OK ? grande.size() : 0u) << c.nombre;
        EXPECT_EQ(reg::valueNames(reg::LOCAL_MACHINE, "Junta").size(),
                  atomica == reg::OK ? 3000u : 0u)
            << c.nombre;
        EXPECT_EQ(reg::readDword(reg::LOCAL_MACHINE, "Junta\\Despues", "v", &numero),
                  atomica == reg::OK)
            << c.nombre;
        // The comparison counts as 0 or 1: 200 values, or 201 when the large one went in.
        EXPECT_EQ(reg::valueNames(reg::LOCAL_MACHINE, "Lleno").size(), 200u + (suelta == reg::OK))
            << c.nombre;
        EXPECT_EQ(reg::readDword(reg::LOCAL_MACHINE, "Nueva", "v", &numero), nueva == reg::OK)
            << c.nombre;
        // The full dump can be compared only if no write was kept. In the table that is the first
        // case, where even reading fails.
        if (atomica != reg::OK && suelta != reg::OK && nueva != reg::OK) {
            EXPECT_TRUE(volcado() == antes) << c.nombre; // (too long to print)
        }
    }
}

TEST_F(Registro, HilosALaVez) {
    std::vector<std::thread> hilos;
    // Each thread has its own key, but all four may try to create the common parent "Hilos" at the
    // same moment. Exactly four subkeys below it show that one parent came of it.
    for (int h = 0; h < 4; ++h)
        hilos.emplace_back([h] {
            std::string ruta = "Hilos\\H" + std::to_string(h);
            for (uint32_t i = 0; i < 200; ++i) {
                ASSERT_EQ(reg::writeDword(reg::LOCAL_MACHINE, ruta, "v" + std::to_string(i), i),
                          reg::OK);
                uint32_t leido = 0;
                ASSERT_TRUE(
                    reg::readDword(reg::LOCAL_MACHINE, ruta, "v" + std::to_string(i), &leido));
                ASSERT_EQ(leido, i);
            }
        });
    // All writers have to be done before the counts are taken.
    for (auto& hilo : hilos)
        hilo.join();
    reg::Key clave = crear(reg::LOCAL_MACHINE, "Hilos");
    ASSERT_EQ(subclaves(clave).size(), 4u);
    for (const auto& sub : subclaves(clave))
        EXPECT_EQ(valores(crear(clave, sub)).size(), 200u) << sub;
}

// ---- other processes

fs::path escritor() {
    // Found beside the running test program, so the current directory does not matter.
    return fs::read_symlink("/proc/self/exe").parent_path() / "escritor_registro";
}

// Starts the writer with its standard output on `salida` (when not -1).
pid_t lanzar(const std::vector<std::string>& argumentos, int salida = -1) {
    std::vector<char*> argv;
    std::string programa = escritor();
    argv.push_back(programa.data());
    // Taken by reference, because the pointers have to lead to the caller's strings and not to
    // copies that end with each turn of the loop.
    for (const auto& a : argumentos)
        argv.push_back(const_cast<char*>(a.c_str()));
    // posix_spawn finds the end of the arguments by this null pointer.
    argv.push_back(nullptr);
    posix_spawn_file_actions_t acciones;
    posix_spawn_file_actions_init(&acciones);
    // The duplicated descriptor does not inherit close-on-exec, so the child keeps its standard
    // output although both ends of the pipe are closed in it.
    if (salida >= 0)
        posix_spawn_file_actions_adddup2(&acciones, salida, STDOUT_FILENO);
    pid_t pid = 0;
    int error = posix_spawn(&pid, programa.c_str(), &acciones, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&acciones);
    EXPECT_EQ(error, 0) << programa;
    // The tests that kill the writer check for a positive pid first, because kill takes -1 as
    // every process it may signal.
    return error == 0 ? pid : -1;
}

// The exit status, waiting at most `limite`; -1 when it did not end in time (then it is killed).
int esperarFin(pid_t pid, std::chrono::seconds limite) {
    auto fin = std::chrono::steady_clock::now() + limite;
    int estado = 0;
    // Zero means the child is still running. Polling every 10 ms is what makes the time limit
    // possible, since waitpid itself has none.
    while (::waitpid(pid, &estado, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() > fin) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, &estado, 0);
            return -1;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    // A child ended by a signal gives -1 too, so a crash is not mistaken for a normal exit.
    return WIFEXITED(estado) ? WEXITSTATUS(estado) : -1;
}

TEST_F(Registro, DosProcesosEscribenALaVezSinPerderNada) {
    constexpr int N = 300;
    std::string carpeta = maquina.raiz();
    // Both are started before either is waited for, so that their writes overlap.
    pid_t a = lanzar({carpeta, "lote", "A", std::to_string(N)});
    pid_t b = lanzar({carpeta, "lote", "B", std::to_string(N)});
    ASSERT_GT(a, 0);
    ASSERT_GT(b, 0);
    EXPECT_EQ(esperarFin(a, std::chrono::seconds(120)), 0);
    EXPECT_EQ(esperarFin(b, std::chrono::seconds(120)), 0);

    reg::Key clave = 0;
    ASSERT_EQ(reg::openKey(reg::LOCAL_MACHINE, "Compartida", &clave), reg::OK);
    std::set<std::string> esperados;
    for (int i = 0; i < N; ++i) {
        esperados.insert("A" + std::to_string(i));
        esperados.insert("B" + std::to_string(i));
    }
    auto nombres = valores(clave);
    EXPECT_EQ(std::set<std::string>(nombres.begin(), nombres.end()), esperados);
    // The set above would hide duplicates; comparing the sizes shows that each of the 600 names
    // was stored once.
    EXPECT_EQ(nombres.size(), esperados.size());
    EXPECT_EQ(subclaves(clave).size(), 10u); // created by both, each once
}

// Reads the committed counters that the writer prints until `cuantos` have
// arrived (or the writer stops); every number seen goes into `vistos`.
void leerConfirmados(int fd, size_t cuantos, std::vector<uint32_t>* vistos, std::string* resto,
                     std::chrono::seconds limite) {
    auto fin = std::chrono::steady_clock::now() + limite;
    while (vistos->size() < cuantos && std::chrono::steady_clock::now() < fin) {
        // Waits at most 100 ms at a time, so that the deadline is noticed even when nothing
        // arrives.
        pollfd p{fd, POLLIN, 0};
        if (::poll(&p, 1, 100) <= 0)
            continue;
        char buffer[4096];
        ssize_t n = ::read(fd, buffer, sizeof buffer);
        // End of file comes once all write ends are closed. The caller therefore has to close its
        // own copy, or the reading would go on until the limit after the writer's death.
        if (n <= 0)
            return;
        // A read may end in the middle of a number, so the rest is kept for the next read or call.
        // "12\n13\n1" gives 12 and 13 and keeps "1"; a following "4\n" completes 14.
        resto->append(buffer, n);
        size_t salto;
        while ((salto = resto->find('\n')) != std::string::npos) {
            vistos->push_back(static_cast<uint32_t>(std::stoul(resto->substr(0, salto))));
            resto->erase(0, salto + 1);
        }
    }
}

TEST_F(Registro, EscritorMatadoAMitadNoPierdeLoConfirmado) {
    // Seeded differently in each run, so that over time the kill falls at different points of a
    // write.
    std::mt19937 azar(std::random_device{}());
    for (int ronda = 0; ronda < 3; ++ronda) {
        // The rounds share one store, so each also starts on what the previous kill left. The
        // prefix tells their values apart.
        std::string prefijo = "R" + std::to_string(ronda) + "_";
        int tubo[2];
        ASSERT_EQ(::pipe2(tubo, O_CLOEXEC), 0);
        pid_t pid = lanzar({maquina.raiz().string(), "sin-fin", prefijo}, tubo[1]);
        ::close(tubo[1]);
        ASSERT_GT(pid, 0);

        // The number of confirmed writes to wait for before the kill.
        size_t antesDeMatar = std::uniform_int_distribution<size_t>(1, 150)(azar);
        std::vector<uint32_t> confirmados;
        std::string resto;
        leerConfirmados(tubo[0], antesDeMatar, &confirmados, &resto, std::chrono::seconds(60));
        ASSERT_GE(confirmados.size(), antesDeMatar) << "the writer stopped early";
        ::kill(pid, SIGKILL);
        int estado = 0;
        ::waitpid(pid, &estado, 0);
        // What the writer reported before it died is committed as well.
        leerConfirmados(tubo[0], SIZE_MAX, &confirmados, &resto, std::chrono::seconds(10));
        ::close(tubo[0]);

        // Drops the store's connection, so that the check and the reads below start from the files
        // as the killed writer left them.
        reg::closeStore();
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(platform::machine::registryFile().c_str(), &db), SQLITE_OK);
        sqlite3_stmt* consulta = nullptr;
        ASSERT_EQ(sqlite3_prepare_v2(db, "PRAGMA integrity_check", -1, &consulta, nullptr),
                  SQLITE_OK);
        ASSERT_EQ(sqlite3_step(consulta), SQLITE_ROW);
        EXPECT_STREQ(reinterpret_cast<const char*>(sqlite3_column_text(consulta, 0)), "ok");
        sqlite3_finalize(consulta);
        sqlite3_close(db);

        reg::Key clave = 0;
        ASSERT_EQ(reg::openKey(reg::LOCAL_MACHINE, "Escritor", &clave), reg::OK);
        for (uint32_t i : confirmados) {
            // The expected bytes are worked out again from the number alone, so a value that was
            // half written would not match.
            auto esperado = prueba::contenidoEscritor(i);
            ASSERT_EQ(leer(clave, prefijo + std::to_string(i)),
                      std::string(esperado.begin(), esperado.end()))
                << "round " << ronda << ", value " << i;
        }
        // At most the write in progress got in beyond those reported.
        size_t deLaRonda = 0;
        for (const auto& nombre : valores(clave))
            deLaRonda += nombre.rfind(prefijo, 0) == 0;
        EXPECT_GE(deLaRonda, confirmados.size());
        EXPECT_LE(deLaRonda, confirmados.size() + 1);
        reg::closeKey(clave);
    }
}

// A call that reads sees its path and its value as of one moment: while
// another process keeps replacing "Relevo" with a new "Relevo\A\B" (each
// time in one write), that path is always found and its value only grows.
TEST_F(Registro, CadaLecturaVeUnSoloMomento) {
    int tubo[2];
    ASSERT_EQ(::pipe2(tubo, O_CLOEXEC), 0);
    pid_t pid = lanzar({maquina.raiz().string(), "relevo"}, tubo[1]);
    ::close(tubo[1]);
    ASSERT_GT(pid, 0);
    // Ends the writer, which would otherwise run on, whichever way the test is left, including a
    // failed ASSERT that returns early. Waiting after the kill leaves no zombie.
    struct Fin {
        pid_t pid;
        int fd;
        ~Fin() {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, nullptr, 0);
            ::close(fd);
        }
    } fin{pid, tubo[0]};
    std::vector<uint32_t> confirmados;
    std::string resto;
    // The first report means that the path has been committed once, so from then on it must be
    // found in every read.
    leerConfirmados(tubo[0], 1, &confirmados, &resto, std::chrono::seconds(60));
    ASSERT_FALSE(confirmados.empty()) << "the writer did not start";
    // From here on its reports are only drained, so that it never blocks on them.
    ASSERT_EQ(::fcntl(tubo[0], F_SETFL, O_NONBLOCK), 0);
    char descarte[4096];

    std::set<uint32_t> vistos;
    uint32_t ultimo = 0;
    auto limite = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    // At least 2000 reads, and as many more as it takes to see 100 different values; with fewer
    // changes the reads could have missed the replacements altogether.
    for (int lectura = 0; lectura < 2000 || vistos.size() < 100; ++lectura) {
        ASSERT_LT(std::chrono::steady_clock::now(), limite) << "the writer hardly wrote";
        uint32_t valor = 0;
        // Failing here would mean that the read saw the path between its deletion and its new
        // creation.
        ASSERT_TRUE(reg::readDword(reg::LOCAL_MACHINE, "Relevo\\A\\B", "v", &valor))
            << "read " << lectura;
        // A smaller number than the last would be a step back to an older moment.
        ASSERT_GE(valor, ultimo) << "read " << lectura;
        ultimo = valor;
        vistos.insert(valor);
        reg::Key clave = 0;
        ASSERT_EQ(reg::openKey(reg::LOCAL_MACHINE, "Relevo\\A\\B", &clave), reg::OK)
            << "read " << lectura;
        reg::closeKey(clave);
        // Reads until the pipe is empty, where a non-blocking read fails instead of waiting.
        while (::read(tubo[0], descarte, sizeof descarte) > 0) {
        }
    }
}

// A snapshot's reads see one moment; a write of this process, a wait for
// the user or another program, and the snapshot's end each let the next
// read see what other processes wrote.
TEST_F(Registro, UnaInstantaneaLeeUnMomentoHastaQueSeEspera) {
    // Answers at once in place of a user, so the message box counts as a wait without stopping the
    // test.
    struct Contestador : platform::interaction::Provider {
        int messageBox(platform::window::Hwnd, std::string_view, std::string_view,
                       uint32_t) override {
            return platform::interaction::IDOK;
        }
        std::optional<std::string>
        openFile(const platform::interaction::OpenFileRequest&) override {
            return std::nullopt;
        }
    } contestador;
    auto* anterior = platform::interaction::setProvider(&contestador);
    const std::string carpeta = maquina.raiz();
    // Runs the writer to its end, so its value is committed before the next read. Any read that
    // misses it does so because of the snapshot, not of timing.
    auto escribeOtro = [&](const char* prefijo) {
        EXPECT_EQ(esperarFin(lanzar({carpeta, "lote", prefijo, "1"}), std::chrono::seconds(60)), 0);
    };
    // The writer numbers its values from 0, so the single one for prefix "A" is "A0".
    auto visto = [](const char* prefijo) {
        uint32_t v = 0;
        return reg::readDword(reg::LOCAL_MACHINE, "Compartida", std::string(prefijo) + "0", &v);
    };
    // Makes the key exist before the snapshot starts, so that the reads inside it miss a value and
    // not the whole key.
    ASSERT_EQ(reg::writeDword(reg::LOCAL_MACHINE, "Compartida", "antes", 1), reg::OK);
    {
        reg::ReadSnapshot instantanea;
        uint32_t v = 0;
        // A read before the other process writes, so that the snapshot's moment lies before "A".
        EXPECT_TRUE(reg::readDword(reg::LOCAL_MACHINE, "Compartida", "antes", &v));
        escribeOtro("A");
        EXPECT_FALSE(visto("A")) << "a read of the same moment";
        platform::interaction::messageBox(0, "texto", "caja", platform::interaction::MB_OK);
        EXPECT_TRUE(visto("A")) << "after a wait for the user";
        escribeOtro("B");
        // After the wait the snapshot goes on with a new moment: it has "A" but again holds back
        // what comes later.
        EXPECT_FALSE(visto("B"));
        // Written to another key: any write of this process moves the snapshot on, not just one to
        // the key being read.
        ASSERT_EQ(reg::writeDword(reg::LOCAL_MACHINE, "Propia", "v", 1), reg::OK);
        EXPECT_TRUE(visto("B")) << "after a write of this process";
        escribeOtro("C");
        EXPECT_FALSE(visto("C"));
        platform::window::pumpOnce();
        EXPECT_TRUE(visto("C")) << "after a step of the message pump";
        escribeOtro("E");
        // Left unseen until the block ends, so that the check after it shows the effect of the
        // snapshot's end alone.
        EXPECT_FALSE(visto("E"));
    }
    EXPECT_TRUE(visto("E")) << "after the snapshot";
    // With no snapshot alive, the next read sees the other process's write directly.
    escribeOtro("D");
    EXPECT_TRUE(visto("D"));
    // The test's provider is a local object, so the previous one has to be put back before it goes
    // out of scope.
    platform::interaction::setProvider(anterior);
}

} // namespace
