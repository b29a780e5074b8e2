// libFuzzer target for the cipher key file "/game/data/misc.dat/cipher_key"
// (a private file, mode 0600): every input is the file; a key that is taken
// keys the cipher, and a buffer enciphered with it deciphers to itself.
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "foundation/blowfish.h"
#include "foundation/debug.h"
#include "tests/fuzz/fuzz_memfile.h"

static int fuzz_cipher_quiet(const char*, ...) { return 0; }

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* p_data, size_t size)
{
    if (size > 4096) return 0;
    lib_debug_set_callback(fuzz_cipher_quiet);
    const char* p_path = fuzz_memfile_write(p_data, size, 0600);
    crypt_shutdown();
    if (crypt_load_key_file(p_path) == 1) {
        if (crypt_init() != 1 || crypt_is_keyed() != 1) abort();
        const char kText[] = "FUZZ ROUND TRIP 0123456789";
        char buffer[sizeof kText];
        if (crypt_encrypt(buffer, kText, (int)sizeof kText) != 1) abort();
        if (crypt_decrypt(buffer, buffer, (int)sizeof buffer) != 1) abort();
        if (memcmp(buffer, kText, sizeof kText) != 0) abort();
    }
    crypt_shutdown();
    return 0;
}
