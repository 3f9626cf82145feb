#include "host/loader.h"

#include "pe/pe_file.h"

#include <windows.h>

#include <cstring>
#include <stdexcept>

namespace sim {
namespace {

template <typename T>
T as(void* p) {
    return reinterpret_cast<T>(p);
}

ModuleImage from_exports(void* (*find)(void* base, const char* name), void* base) {
    ModuleImage image;
    image.link = static_cast<unsigned char*>(find(base, "MIREL_LINK"));
    image.game_table = static_cast<std::uint64_t*>(find(base, "MIREL_GAME_TABLE"));
    image.early_init = as<decltype(image.early_init)>(find(base, "mirel_early_init"));
    image.input_hook = find(base, "mirel_input_hook");
    image.queue_action = as<decltype(image.queue_action)>(find(base, "mirel_queue_action"));
    image.unload = as<decltype(image.unload)>(find(base, "mirel_unload"));
    if (!image.link || !image.game_table || !image.early_init || !image.input_hook ||
        !image.queue_action || !image.unload)
        throw std::runtime_error("the module lacks an export");
    return image;
}

void* by_get_proc_address(void* base, const char* name) {
    return reinterpret_cast<void*>(GetProcAddress(static_cast<HMODULE>(base), name));
}

// Export lookup in a mapped image, reading its own export directory.
void* by_export_directory(void* base, const char* name) {
    auto* b = static_cast<unsigned char*>(base);
    std::uint32_t pe, dir_rva;
    std::memcpy(&pe, b + 0x3C, 4);
    std::memcpy(&dir_rva, b + pe + 24 + 112, 4);
    unsigned char* dir = b + dir_rva;
    std::uint32_t count, functions, names, ordinals;
    std::memcpy(&count, dir + 24, 4);
    std::memcpy(&functions, dir + 28, 4);
    std::memcpy(&names, dir + 32, 4);
    std::memcpy(&ordinals, dir + 36, 4);
    for (std::uint32_t i = 0; i < count; ++i) {
        std::uint32_t name_rva;
        std::memcpy(&name_rva, b + names + i * 4, 4);
        if (std::strcmp(reinterpret_cast<const char*>(b + name_rva), name) != 0) continue;
        std::uint16_t ordinal;
        std::memcpy(&ordinal, b + ordinals + i * 2, 2);
        std::uint32_t fn;
        std::memcpy(&fn, b + functions + ordinal * 4u, 4);
        return b + fn;
    }
    return nullptr;
}

} // namespace

ModuleImage load_with_loadlibrary(const std::string& path) {
    HMODULE module = LoadLibraryA(path.c_str());
    if (!module) throw std::runtime_error("LoadLibrary failed for " + path);
    return from_exports(&by_get_proc_address, module);
}

ModuleImage load_renamed_copy(const std::string& path, const std::string& folder) {
    static int copies = 0;
    std::string stem = path.substr(path.find_last_of("/\\") + 1);
    if (stem.size() > 4 && _stricmp(stem.c_str() + stem.size() - 4, ".dll") == 0)
        stem.resize(stem.size() - 4);
    std::string copy = folder + stem + "-copy" + std::to_string(++copies) + ".dll";
    if (!CopyFileA(path.c_str(), copy.c_str(), FALSE))
        throw std::runtime_error("can't copy " + path + " to " + copy);
    return load_with_loadlibrary(copy);
}

ModuleImage map_by_hand(const std::string& path) {
    if (GetFileAttributesA(path.c_str()) == INVALID_FILE_ATTRIBUTES)
        throw std::runtime_error("can't read " + path);
    pe::Image file(pe::read_file_bytes(path));
    if (!file.ok()) throw std::runtime_error(path + ": " + file.error());
    auto* base = static_cast<unsigned char*>(VirtualAlloc(
        nullptr, file.size_of_image(), MEM_RESERVE | MEM_COMMIT, PAGE_EXECUTE_READWRITE));
    if (!base) throw std::runtime_error("VirtualAlloc failed");
    const auto& bytes = file.bytes();
    std::memcpy(base, bytes.data(), file.size_of_headers());
    for (const auto& s : file.sections()) {
        std::uint32_t n = std::min(s.raw_size, s.virtual_size ? s.virtual_size : s.raw_size);
        if (n) std::memcpy(base + s.virtual_address, bytes.data() + s.raw_offset, n);
    }
    // The image was linked for its preferred base; move every absolute address.
    std::uint64_t delta = reinterpret_cast<std::uint64_t>(base) - file.image_base();
    for (const auto& r : file.relocations()) {
        if (r.type != 10) throw std::runtime_error("unexpected relocation type");
        std::uint64_t value;
        std::memcpy(&value, base + r.rva, 8);
        value += delta;
        std::memcpy(base + r.rva, &value, 8);
    }
    // What the system loader also does: publish the unwind data, so that stack walks and
    // exception dispatch can pass through the module's frames in this copy too. Hand-mapped
    // copies stay for the life of the process, so the table is never removed.
    pe::DataDirectory unwind = file.directory(IMAGE_DIRECTORY_ENTRY_EXCEPTION);
    if (unwind.size && !RtlAddFunctionTable(reinterpret_cast<PRUNTIME_FUNCTION>(base + unwind.rva),
                                            unwind.size / sizeof(RUNTIME_FUNCTION),
                                            reinterpret_cast<DWORD64>(base)))
        throw std::runtime_error("RtlAddFunctionTable failed");
    FlushInstructionCache(GetCurrentProcess(), base, file.size_of_image());
    return from_exports(&by_export_directory, base);
}

} // namespace sim
