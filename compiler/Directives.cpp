// Compiler directives: {$NAME arguments} between any two tokens sets a movie setting or
// embeds an asset.
#include "compiler/Characters.h"
#include "compiler/Compiler.h"

#include <array>
#include <string_view>

namespace velkaro {

namespace {

constexpr std::array<std::string_view, 10> SwitchNames = {
    "FRAME_WIDTH", "FRAME_HEIGHT", "FRAME_RATE", "BACKGROUND", "VERSION",
    "BITMAP",      "JPEG",         "FONT",       "SOUND",      "NOTE"};

} // namespace

// Entered with the look-ahead right after {$; leaves the closing } as the current token.
// The arguments of an asset directive are read with NextToken, which carries out a directive
// met among them, so directives nest; the nesting is bounded like that of statements.
void TCompiler::CompilerSwitch() {
    NestingGuard guard(*this);
    std::string name;
    while (IsWordStart(LookAhead))
        name += Upper(ReadChar());
    bool known = false;
    for (auto n : SwitchNames)
        known = known || n == name;
    if (!known) WordError("Unknown switch " + name);
    if (name == "NOTE") {
        while (LookAhead != '}')
            ReadChar();
        ReadToken();
    } else if (name == "BITMAP" || name == "JPEG" || name == "FONT" || name == "SOUND") {
        ReadToken();
        AssetSwitch(name);
    } else {
        NumericSwitch(name);
    }
    if (Current != Token::RBrace) WordError("Unexpected token");
}

// {$FRAME_WIDTH n} and the other settings that take one unsigned number.
void TCompiler::NumericSwitch(const std::string& name) {
    ReadToken();
    if (Current != Token::Number) WordError("Integer expected");
    int bits = BitsCount(Value);
    if ((name == "FRAME_RATE" || name == "VERSION") && bits > 8) Error("Byte overflow");
    if ((name == "FRAME_WIDTH" || name == "FRAME_HEIGHT") && bits > 16) Error("Word overflow");
    int32_t value = StrToInt(Value);
    if (name == "FRAME_WIDTH")
        C.Settings.FrameWidth = static_cast<uint16_t>(value);
    else if (name == "FRAME_HEIGHT")
        C.Settings.FrameHeight = static_cast<uint16_t>(value);
    else if (name == "FRAME_RATE")
        C.Settings.FrameRate = static_cast<uint8_t>(value);
    else if (name == "VERSION")
        C.Settings.SwfVersion = static_cast<uint8_t>(value);
    else
        C.Settings.BackgroundColor = static_cast<uint32_t>(value);
    ReadToken();
}

} // namespace velkaro
