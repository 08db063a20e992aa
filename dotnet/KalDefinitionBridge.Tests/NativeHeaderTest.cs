using System;
using System.Collections.Generic;
using System.Globalization;
using System.IO;
using System.Linq;
using System.Text.RegularExpressions;
using kal.bridge.definition;
using Xunit;

namespace KalDefinitionBridge.Tests;

// The numbers the assembly passes to and reads from the native library are the ones its C
// header gives, name by name: every constant of the header has its enum member of the same
// value, and every enum member its constant.
public class NativeHeaderTest
{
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
        string header = File.ReadAllText(Path.Combine(
            Path.GetDirectoryName(typeof(NativeHeaderTest).Assembly.Location)!, "KalDefinitionNative.h"));
        var fromHeader = Regex.Matches(header, $@"\b{prefix}([A-Z_]+)\s*=\s*(\d+)")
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
