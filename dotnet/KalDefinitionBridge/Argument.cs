using System;

namespace kal.bridge.definition;

/// <summary>
/// Checks of the arguments of the members in .NET style, which refuse null with the parameter's
/// name (the host API's members refuse a null text in their native order instead).
/// </summary>
internal static class Argument
{
    internal static void NotNull(object? value, string parameterName)
    {
        if (value is null)
        {
            throw new ArgumentNullException(parameterName);
        }
    }
}
