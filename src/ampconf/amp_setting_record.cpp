#include "ampconf/amp_setting_record.h"

namespace varnel {

AmpSettingRecord::AmpSettingRecord() {
    ApplyDefaults();
}

void AmpSettingRecord::ApplyDefaults() {
    modified = 0;
    volumeControlType = 1;
    controlInterval = 1;
    rateUp = 5;
    rateDown = 10;
    volumeChip = 0;
    volumeUpperLimit = 32500;
    volumeLowerLimit = -95500;
    volumeMaxLevel = 10000;
    volumeMinLevel = -95500;
    chipAddress = 0;
    headphoneGain = -10;
    analogGain = 20;
    eeprom1Type = 1;
    eeprom2Type = 0;
    powerControlEnable = 1;
    powerSavePolarity = 0;
    csdPolarity = 1;
    shutdownPolarity = 0;
    showStartupDisplay = 1;
    showUntilExpired = 0;
    showStatus = 0;

    startupBackground = 2;
    startupColour = Colour::Rgb(0, 0, 0);
    startupImageFile = "image\\amp\\startup.jpg";
    startupTime = 10;
    accentEnable = 1;
    accentImageFile = "image\\amp\\icons\\WHITE DOT.jpg";
    accentWidth = 8;
    accentHeight = 8;
    accentPoints = {{{1, 46, 32}, {1, 76, 32}, {1, 106, 32}, {0, 0, 32}, {0, 0, 32}}};
    blinkType = 2;
    blinkHigh = 10;
    blinkLow = 10;
    blinkOffset = 5;

    operationBackground = 2;
    operationColour = Colour::Rgb(0, 255, 0);
    operationImageFile = "image\\amp\\operate.gif";
    operationItems = {{{0, 80, 64},
                       {0, 80, 64},
                       {1, 80, 12},
                       {1, 12, 54},
                       {1, 149, 54},
                       {1, 32, 118},
                       {1, 134, 118},
                       {1, 64, 28},
                       {1, 96, 28},
                       {1, 80, 118}}};
    changeDisplayEnable = 1;
    changeDisplayTime = 5;
    changeBackground = 2;
    changeColour = Colour::Rgb(255, 0, 0);
    changeImageFile = "image\\amp\\change.jpg";
    changeItems = {{{0, 80, 64},
                    {1, 80, 64},
                    {0, 80, 64},
                    {0, 80, 64},
                    {0, 80, 64},
                    {1, 32, 118},
                    {1, 134, 118},
                    {1, 32, 12},
                    {1, 128, 12},
                    {1, 80, 118}}};

    fontDirectory = "image\\amp\\num";
    fontSuffix = 2;
    smallDigitSpace = 1;
    largeDigitSpace = 4;
    glyphSizes.fill(GlyphSize{});

    meterBarHEnable = 1;
    meterBarVEnable = 1;
    meterBarHFile = "image\\amp\\meter\\meterbarH.bmp";
    meterBarVFile = "image\\amp\\meter\\meterbarV.bmp";
    meterBarHWidth = 160;
    meterBarHHeight = 8;
    meterBarVWidth = 128;
    meterBarVHeight = 8;
    meterBarWidth = 12;

    indicatorDirectory = "image\\amp\\icons";
    freqSpace = 1;
    indicatorSuffix = 2;
    iconSizes.fill(IconSize{});
    jacketWidth = 64;
    jacketHeight = 64;
    remoteCodes = {0x1CE321DE, 0x1CE3E11E, 0x1CE3D12E, 0x1CE309F6, 0, 0,
                   0x1CE3C13E, 0x1CE3619E, 0x1CE351AE, 0x1CE3F10E, 0, 0};
    remoteFunctions = {1, 2, 4, 8, 0, 0, 32, 33, 34, 16, 0, 0};

    startupPixels.Clear();
    accentPixels.Clear();
    smallGlyphPixels.Clear();
    largeGlyphPixels.Clear();
    operationPixels.Clear();
    changePixels.Clear();
    jacketPixels.Clear();
    meterPixels.Clear();
    iconPixels.Clear();
}

uint32_t AmpSettingRecord::HexDigitValue(char c) {
    const auto u = static_cast<unsigned char>(c);
    return u <= '9' ? (u & 0x0Fu) : (u & 0x0Fu) + 9u;
}

const char* AmpSettingRecord::ReadHex(const char* text, int digits, uint32_t& value) {
    uint32_t v = 0;
    for (int i = 0; i < digits; ++i)
        v = v * 16u + HexDigitValue(text[i]);
    value = v;
    return text + digits;
}

} // namespace varnel
