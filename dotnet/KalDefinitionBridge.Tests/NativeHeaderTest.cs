using System;
using System.Collections.Generic;
using System.Globalization;
using System.IO;
using System.Linq;
using System.Reflection;
using System.Text.RegularExpressions;
using kal.bridge.definition;
using Xunit;

namespace KalDefinitionBridge.Tests;

// The assembly and the native library's C header agree: every function the assembly imports is
// one the header declares, and the numbers it passes and reads are the ones the header gives,
// name by name (every constant of the header has its enum member of the same value, and every
// enum member its constant).
public class NativeHeaderTest
{
    private static string Header() => File.ReadAllText(Path.Combine(
        Path.GetDirectoryName(typeof(NativeHeaderTest).Assembly.Location)!, "KalDefinitionNative.h"));

    [Fact]
    public void EveryImportIsDeclared()
    {
        var declared = Regex.Matches(Header(), @"KAL_NATIVE_API[^;(]+\b(kal_\w+)\s*\(")
            .Cast<Match>()
            .Select(m => m.Groups[1].Value);
        var imported = typeof(NativeMethods)
            .GetMethods(BindingFlags.Static | BindingFlags.NonPublic)
            .Where(method => method.Attributes.HasFlag(MethodAttributes.PinvokeImpl))
            .Select(method => method.Name)
            .ToList();
        Assert.Contains("kal_version", imported);
        Assert.Empty(imported.Except(declared));
    }

    public static TheoryData<string, Type> Numberings => new()
    {
        { "KAL_STATUS_", typeof(Status) },
        { "KAL_FIELD_", typeof(ItemField) },
        { "KAL_READ_", typeof(ReadStatus) },
    };

    [Theory]
    [MemberData(nameof(Numberings))]
    public void EnumNumbersAreTheHeaders(string prefix, Type numbering)
    {
        var fromHeader = Regex.Matches(Header(), $@"\b{prefix}([A-Z_]+)\s*=\s*(\d+)")
            .Cast<Match>()
            .Select(m => $"{PascalCase(m.Groups[1].Value)} = {m.Groups[2].Value}")
            .OrderBy(entry => entry, StringComparer.Ordinal);
        var fromEnum = Enum.GetValues(numbering).Cast<object>()
            .Select(value => $"{value} = {Convert.ToInt32(value, CultureInfo.InvariantCulture)}")
            .OrderBy(entry => entry, StringComparer.Ordinal);
        Assert.NotEmpty(fromHeader);
        Assert.Equal(fromHeader, fromEnum);
    }

    // BUFFER_TOO_SMALL is BufferTooSmall.
    private static string PascalCase(string constant) => string.Concat(constant.Split('_')
        .Select(word => word.Substring(0, 1) + word.Substring(1).ToLowerInvariant()));
}
