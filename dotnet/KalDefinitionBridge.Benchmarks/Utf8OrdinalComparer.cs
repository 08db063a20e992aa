using System.Collections.Generic;

namespace kal.bridge.definition.benchmarks;

/// <summary>
/// Orders strings as their UTF-8 bytes compare, which is code point order: the order the
/// native tree keeps its children in. UTF-16 ordinal order differs only where a surrogate
/// meets a unit from U+E000 to U+FFFF, so only that pair is corrected.
/// </summary>
public sealed class Utf8OrdinalComparer : IComparer<string>
{
    public static readonly Utf8OrdinalComparer Instance = new();

    public int Compare(string? left, string? right)
    {
        if (left is null || right is null)
        {
            return left is null ? (right is null ? 0 : -1) : 1;
        }
        int common = System.Math.Min(left.Length, right.Length);
        for (int i = 0; i < common; ++i)
        {
            char a = left[i];
            char b = right[i];
            if (a != b)
            {
                return CodePointRank(a) - CodePointRank(b);
            }
        }
        return left.Length - right.Length;
    }

    // Surrogates (code points above U+FFFF) rank above every other unit.
    private static int CodePointRank(char unit) =>
        unit >= 0xD800 && unit <= 0xDFFF ? unit + 0x10000 : unit;
}
