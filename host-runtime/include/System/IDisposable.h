// The host's way to release what an object owns, at a time of its choosing.
#pragma once

namespace System {

class IDisposable {
 public:
  virtual void Dispose() = 0;

 protected:
  virtual ~IDisposable() = default;
};

}  // namespace System
