// The AES-128-CBC form shared with the client: PKCS#7 padding, Base64 on the wire,
// with the key and vector of the build settings.

#include "sample_service.h"

#include "build_settings.h"

#include <openssl/evp.h>

#include <memory>
#include <stdexcept>

namespace sample {
namespace {

std::string base64Decode(std::string_view text) {
  // Three bytes for each four characters plus one spare group, so the decoded bytes fit: 24
  // characters get 21 bytes of room and need 18.
  std::string out((text.size() / 4 + 1) * 3, '\0');
  const int n = EVP_DecodeBlock(reinterpret_cast<unsigned char*>(out.data()),
                                reinterpret_cast<const unsigned char*>(text.data()), static_cast<int>(text.size()));
  if (n < 0) throw std::runtime_error("bad base64");
  // EVP_DecodeBlock counts the zero bytes that stand in for '=' in its result. They are cut off
  // here: "QQ==" returns 3, has two pads and leaves one byte.
  size_t pad = 0;
  for (size_t i = text.size(); i > 0 && text[i - 1] == '='; --i) ++pad;
  out.resize(static_cast<size_t>(n) - pad);
  return out;
}

std::string base64Encode(const std::string& bytes) {
  // The extra byte takes the NUL that EVP_EncodeBlock writes after the text. Its result leaves the
  // NUL out, so the resize drops it: 16 bytes get a buffer of 25 and end as 24 characters.
  std::string out((bytes.size() + 2) / 3 * 4 + 1, '\0');
  const int n = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(out.data()),
                                reinterpret_cast<const unsigned char*>(bytes.data()), static_cast<int>(bytes.size()));
  out.resize(static_cast<size_t>(n));
  return out;
}

std::string crypt(const std::string& input, bool encrypt) {
  const std::string key = base64Decode(build_settings::kAesKey);
  const std::string iv = base64Decode(build_settings::kAesIv);
  std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)> ctx(EVP_CIPHER_CTX_new(), EVP_CIPHER_CTX_free);
  EVP_CipherInit_ex(ctx.get(), EVP_aes_128_cbc(), nullptr, reinterpret_cast<const unsigned char*>(key.data()),
                    reinterpret_cast<const unsigned char*>(iv.data()), encrypt ? 1 : 0);
  // PKCS#7 adds 1 to 16 bytes, a whole block when the input already fills its last one: 16 bytes
  // encrypt to 32.
  std::string out(input.size() + 32, '\0');
  int len = 0, tail = 0;
  auto* o = reinterpret_cast<unsigned char*>(out.data());
  // The final step writes behind the len bytes of the update. When decrypting it also checks the
  // padding, so input that is not whole blocks throws here.
  if (EVP_CipherUpdate(ctx.get(), o, &len, reinterpret_cast<const unsigned char*>(input.data()),
                       static_cast<int>(input.size())) != 1 ||
      EVP_CipherFinal_ex(ctx.get(), o + len, &tail) != 1)
    throw std::runtime_error("cipher failed");
  out.resize(static_cast<size_t>(len + tail));
  return out;
}

}  // namespace

std::string SampleService::encrypt(const std::string& plain) const { return base64Encode(crypt(plain, true)); }

std::string SampleService::decrypt(const std::string& cipher) const { return crypt(base64Decode(cipher), false); }

}  // namespace sample
