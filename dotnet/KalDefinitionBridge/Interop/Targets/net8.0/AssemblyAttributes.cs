using System.Runtime.CompilerServices;

// The text buffers on the stack are written by the native side before they are read: zeroing
// them first would only cost time on every text read.
[module: SkipLocalsInit]
