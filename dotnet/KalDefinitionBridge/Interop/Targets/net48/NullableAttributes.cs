namespace System.Diagnostics.CodeAnalysis;

// The nullable-analysis attributes .NET Framework lacks; the compiler knows them by name, so
// these internal forms give net48 callers the same warnings as net8.0 callers get.

/// <summary>The out parameter is not null when the method returns <see cref="ReturnValue"/>.</summary>
[AttributeUsage(AttributeTargets.Parameter)]
internal sealed class NotNullWhenAttribute(bool returnValue) : Attribute
{
    public bool ReturnValue { get; } = returnValue;
}

/// <summary>The return value is not null when the parameter named <see cref="ParameterName"/> is not.</summary>
[AttributeUsage(AttributeTargets.Parameter | AttributeTargets.Property | AttributeTargets.ReturnValue, AllowMultiple = true)]
internal sealed class NotNullIfNotNullAttribute(string parameterName) : Attribute
{
    public string ParameterName { get; } = parameterName;
}
