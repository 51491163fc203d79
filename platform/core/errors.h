#pragma once
// The framework's runtime exceptions and checked access that raises them.
#include <cstddef>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace platform {

class RuntimeException : public std::runtime_error {
public:
  using std::runtime_error::runtime_error;
};
class NilObjectException : public RuntimeException {
public:
  NilObjectException() : RuntimeException("NilObjectException") {}
};
class OutOfBoundsException : public RuntimeException {
public:
  OutOfBoundsException() : RuntimeException("OutOfBoundsException") {}
};

// Dereference that raises NilObjectException on none.
template <class P>
auto& Deref(const P& pointer) {
  if (!pointer) throw NilObjectException();
  return *pointer;
}

// Element access that raises OutOfBoundsException outside 0..size-1.
template <class Container>
auto& At(Container& items, long long index) {
  if (index < 0 || static_cast<unsigned long long>(index) >= items.size()) throw OutOfBoundsException();
  return items[static_cast<std::size_t>(index)];
}

}  // namespace platform
