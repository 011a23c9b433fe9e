#pragma once
// A growable array of floats whose memory comes zeroed from the system:
// a large block is mapped page by page as it is first touched, so a big
// array that is mostly unused costs neither the time to clear it nor the
// memory.  Holds the values like std::vector<float> for the operations the
// program uses (size, data, indexing, iteration, resize).
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>

namespace zv {

class ZeroedFloats {
 public:
  ZeroedFloats() = default;
  ZeroedFloats(std::size_t n, float value) { resize(n, value); }
  ZeroedFloats(const ZeroedFloats& o) { *this = o; }
  ZeroedFloats& operator=(const ZeroedFloats& o) {
    if (this != &o) {
      ZeroedFloats t;
      t.reserve_zeroed(o.n_);
      if (o.n_ > 0) std::memcpy(t.p_.get(), o.p_.get(), o.n_ * sizeof(float));
      t.n_ = o.n_;
      swap(t);
    }
    return *this;
  }
  ZeroedFloats(ZeroedFloats&& o) noexcept { swap(o); }
  ZeroedFloats& operator=(ZeroedFloats&& o) noexcept {
    ZeroedFloats t;
    t.swap(o);
    swap(t);
    return *this;
  }
  void swap(ZeroedFloats& o) noexcept {
    std::swap(p_, o.p_);
    std::swap(n_, o.n_);
    std::swap(cap_, o.cap_);
  }

  // Releases the array, then holds n copies of value.
  void assign(std::size_t n, float value) {
    *this = ZeroedFloats();
    resize(n, value);
  }

  // New values (past the old size) take `value`, as for std::vector.
  void resize(std::size_t n, float value = 0.0f) {
    if (n > cap_) {
      ZeroedFloats t;
      t.reserve_zeroed(n);
      if (n_ > 0) std::memcpy(t.p_.get(), p_.get(), n_ * sizeof(float));
      t.n_ = n_;
      swap(t);
      // Fresh memory past the old size is zero already.
      if (!(value == 0.0f && !std::signbit(value))) std::fill(p_.get() + n_, p_.get() + n, value);
    } else if (n > n_) {
      std::fill(p_.get() + n_, p_.get() + n, value);  // reused memory: written
    }
    n_ = n;
  }

  std::size_t size() const { return n_; }
  bool empty() const { return n_ == 0; }
  float* data() { return p_.get(); }
  const float* data() const { return p_.get(); }
  float& operator[](std::size_t k) { return p_[k]; }
  const float& operator[](std::size_t k) const { return p_[k]; }
  float* begin() { return p_.get(); }
  float* end() { return p_.get() + n_; }
  const float* begin() const { return p_.get(); }
  const float* end() const { return p_.get() + n_; }

 private:
  void reserve_zeroed(std::size_t n) {
    float* p = static_cast<float*>(std::calloc(std::max<std::size_t>(n, 1), sizeof(float)));
    if (p == nullptr) throw std::bad_alloc();  // as std::vector would
    p_.reset(p);
    cap_ = n;
  }
  struct Free {
    void operator()(float* p) const { std::free(p); }
  };
  std::unique_ptr<float[], Free> p_;
  std::size_t n_ = 0, cap_ = 0;
};

}  // namespace zv
