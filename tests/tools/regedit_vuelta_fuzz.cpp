// Fuzz target (libFuzzer) of REGEDIT4 import and export together: any bytes
// are imported into a scratch store, whole or not at all; what an import
// leaves, exported, imported into an empty store and exported again, gives
// the same text. A failure aborts.
#include "exigir.h"
#include "platform/machine.h"
#include "platform/registry.h"
#include "regedit.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace fs = std::filesystem;
namespace reg = platform::registry;

namespace {

const std::string EMPTY_EXPORT = "REGEDIT4\r\n\r\n";

// A machine of its own for one input, removed when the input is done (the
// fuzzer's own exit runs no handlers).
class Scratch {
public:
    Scratch() {
        std::string folder = fs::temp_directory_path() / "mirasol-fuzz-XXXXXX";
        prueba::exigir(::mkdtemp(folder.data()) != nullptr, "mkdtemp");
        root_ = folder;
        empty();
    }
    ~Scratch() {
        reg::closeStore();
        std::error_code ignored;
        fs::remove_all(root_, ignored);
    }
    Scratch(const Scratch&) = delete;
    Scratch& operator=(const Scratch&) = delete;

    void empty() {
        reg::closeStore();
        platform::machine::setRoot(root_);
        for (const char* suffix : {"", "-wal", "-shm"})
            fs::remove(platform::machine::registryFile().string() + suffix);
    }

private:
    fs::path root_;
};

bool import(const std::string& text, std::vector<regedit::Problem>* problems) {
    return regedit::applyChanges(regedit::parse(text, problems), problems);
}

std::string exportAll() {
    std::string text;
    std::vector<regedit::Problem> problems;
    prueba::exigir(regedit::exportText("", &text, &problems) == reg::OK, "export failed");
    // An import makes no name that an export cannot write.
    prueba::exigir(problems.empty(), "export left names out");
    return text;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 1 << 16)
        return 0;
    std::string text(reinterpret_cast<const char*>(data), size);
    Scratch scratch;
    std::vector<regedit::Problem> problems;
    bool applied = import(text, &problems);
    prueba::exigir(applied == problems.empty(), "answer and problems disagree");
    std::string first = exportAll();
    if (!applied) {
        prueba::exigir(first == EMPTY_EXPORT, "a refused import wrote something");
        return 0;
    }
    scratch.empty();
    problems.clear();
    prueba::exigir(import(first, &problems), "an export does not import");
    prueba::exigir(exportAll() == first, "export, import and export differ");
    return 0;
}
