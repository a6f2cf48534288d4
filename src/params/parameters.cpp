/*
 * Holds the table of rows 0-273 and the 14 Mod Source 2 entries, maps parameter numbers onto them,
 * and reads and writes values in a dump where each row is a pair of bytes. ParameterValue and
 * SetParameterValue move whole signed values, split high nibble first. The coupled mod source row
 * and the rows that IsLowNibbleRow accepts take their slider value in the second byte alone, and
 * the coupled row also stores one Mod Source 2 in its first byte. SliderValueInDump and
 * SetSliderValueInDump choose among these layouts and check ranges.
 */
#include "params/parameters.h"

#include <algorithm>
#include <string_view>

namespace tw {

// Rows in dump order. Names and descriptions are the texts the editor shows, kept as the module
// documentation words them (spelling included).
const std::array<TParameterRec, ParameterCount> ParameterTable = {{
    {"Osc1Wave", "Osc 1 waveshape", 0, 123},                              // 0
    {"Osc1Coarse", "Osc 1 coarse tuning", -24, 24},                       // 1
    {"Osc1Fine", "Osc 1 fine tuning", -99, 99},                           // 2
    {"Reserved", "Reserved for future use", 0, 15},                       // 3
    {"Osc1Start", "Osc 1 Sample Start point", 0, 127},                    // 4
    {"Osc1StartMod", "Osc 1 Sample Start Modulation Source", 0, 15},      // 5
    {"Osc1SModSens", "Osc 1 Sensitivity to start Mod, Source", -99, 99},  // 6
    {"Reserved", "Reserved for future use", 0, 15},                       // 7
    {"Osc1ModRng", "Osc 1 Pich Mod Range for Mod Source 1 & 2", 0, 13},   // 8
    {"Osc1ModS", "Osc 1 Mod Source 1", 0, 15},                            // 9
    {"Osc1Mod1Sens", "Osc 1 Sensivity to Mod Source 1", -99, 99},         // 10
    {"Osc1Mod2Sens", "Osc 1 Sensivity to Mod Source 2", -99, 99},         // 11
    {"DCA1Level", "Programmed DCA 1 Volume", 0, 99},                      // 12
    {"DCA1ModS", "DCA 1 Mod Source 1", 0, 15},                            // 13
    {"DCA1Mod1Sens", "Sensitivity to Mod Source 1", -99, 99},             // 14
    {"DCA1Mod2Sens", "Sensitivity to Mod Source 2", -99, 99},             // 15
    {"HardSync1", "Sync On / Off", 0, 1},                                 // 16
    {"Osc2Wave", "Osc 2 waveshape", 0, 123},                              // 17
    {"Osc2Coarse", "Osc 2 coarse tuning", -24, 24},                       // 18
    {"Osc2Fine", "Osc 2 fine tuning", -99, 99},                           // 19
    {"Reserved", "Reserved for future use", 0, 15},                       // 20
    {"Osc2Start", "Osc 2 Sample Start point", 0, 127},                    // 21
    {"Osc2StartMod", "Osc 2 Sample Start Modulation Source", 0, 15},      // 22
    {"Osc2SModSens", "Osc 2 Sensitivity to start Mod, Source", -99, 99},  // 23
    {"Reserved", "Reserved for future use", 0, 15},                       // 24
    {"Osc2ModRng", "Osc 2 Pich Mod Range for Mod Source 1 & 2", 0, 13},   // 25
    {"Osc2ModS", "Osc 2 Mod Source 1", 0, 15},                            // 26
    {"Osc2Mod1Sens", "Osc 2 Sensivity to Mod Source 1", -99, 99},         // 27
    {"Osc2Mod2Sens", "Osc 2 Sensivity to Mod Source 2", -99, 99},         // 28
    {"DCA2Level", "Programmed DCA 2 Volume", 0, 99},                      // 29
    {"DCA2ModS", "DCA 2 Mod Source 1", 0, 15},                            // 30
    {"DCA2Mod1Sens", "Sensitivity to Mod Source 1", -99, 99},             // 31
    {"DCA2Mod2Sens", "Sensitivity to Mod Source 2", -99, 99},             // 32
    {"Fil1Cutoff", "Programmed Filter cutoff frequency", 0, 99},          // 33
    {"Fil1Res", "Resonance", 0, 99},                                      // 34
    {"Fil1ModS", "Filter 1 Mod Source 1", 0, 15},                         // 35
    {"Fil1Mod1Sens", "Filter 1 Mod Source 1 Sensivity", -99, 99},         // 36
    {"Fil1Mod2Sens", "Filter 1 Mod Source 2 Sensivity", -99, 99},         // 37
    {"Fil1Mod3", "Filter 1 Mod Source 3", 0, 15},                         // 38
    {"Fil1Mod3Sens", "Filter 1 Mod Source 3 Sensivity", -99, 99},         // 39
    {"Res1Mod", "Res 1 Mod Source", 0, 15},                               // 40
    {"Res1ModSens", "Res 1 Mod Source Sensivity", -99, 99},               // 41
    {"Fil1Type", "Filter 1 Type", 0, 3},                                  // 42
    {"Fil1EnvSens", "Envelope Sensivity", -99, 99},                       // 43
    {"KsBreakPt", "Keyboard Break Point", 0, 127},                        // 44
    {"KsLowSlope", "Keyboard Scale Low Slope", -99, 99},                  // 45
    {"KsHighSlope", "Keyboard Scale High Slope", -99, 99},                // 46
    {"Reserved", "Reserved for future use", 0, 15},                       // 47
    {"ADSRDelay", "Filter 1 ADSR Delay", 0, 127},                         // 48
    {"ADSRAttack", "Filter 1 ADSR Attack", 0, 127},                       // 49
    {"ADSRHold", "Filter 1 ADSR Hold", 0, 127},                           // 50
    {"ADSRDecay", "Filter 1 ADSR Decay", 0, 127},                         // 51
    {"ADSRSustain", "Filter 1 ADSR Sustain", 0, 127},                     // 52
    {"ADSRRelease", "Filter 1 ADSR Release", 0, 127},                     // 53
    {"ADSRVelLev", "Filter 1 ADSR Velocity Level", -99, 99},              // 54
    {"Reserved", "Reserved for future use", 0, 15},                       // 55
    {"ADSRLevMod", "Level Mod Source", 0, 15},                            // 56
    {"ADSRLevModSens", "Sensitivity to Level Mod source", -99, 99},       // 57
    {"ADSRDelayMod", "Delay Mod Source", 0, 15},                          // 58
    {"ADSRDelModSens", "Sensitivity to Delay Mod source", -99, 99},       // 59
    {"ADSRAttMod", "Attack Mod Source", 0, 15},                           // 60
    {"ADSRAttModSens", "Sensitivity to Attack Mod source", -99, 99},      // 61
    {"ADSRHoldMod", "Hold Mod Source", 0, 15},                            // 62
    {"ADSRHoldModSens", "Sensitivity to Hold Mod source", -99, 99},       // 63
    {"ADSRDecayMod", "Decay Mod Source", 0, 15},                          // 64
    {"ADSRDecModSens", "Sensitivity to Decay Mod source", -99, 99},       // 65
    {"ADSRReleasMod", "Release Mod Source", 0, 15},                       // 66
    {"ADSRRelModSens", "Sensitivity to Release Mod source", -99, 99},     // 67
    {"Pan1", "Left/Right Pan", -99, 99},                                  // 68
    {"Pan1ModS", "Pan 1 Mod Source 1", 0, 15},                            // 69
    {"Pan1Mod1Sens", "Pan 1 Mod 1 Sensitivity", -99, 99},                 // 70
    {"Pan1Mod2Sens", "Pan 1 Mod 2 Sensitivity", -99, 99},                 // 71
    {"Volume1", "Patch Volume 1", 0, 99},                                 // 72
    {"Reserved", "Reserved for future use", 0, 15},                       // 73
    {"ADSRDelay", "Delay", 0, 127},                                       // 74
    {"ADSRAttack", "Attack", 0, 127},                                     // 75
    {"ADSRHold", "Hold", 0, 127},                                         // 76
    {"ADSRDecay", "Decay", 0, 127},                                       // 77
    {"ADSRSustain", "Sustain", 0, 127},                                   // 78
    {"ADSRRelease", "Release", 0, 127},                                   // 79
    {"ADSRVelLev", "Velocity Level", -99, 99},                            // 80
    {"Reserved", "Reserved for future use", 0, 15},                       // 81
    {"ADSRLevMod", "Level Mod Source", 0, 15},                            // 82
    {"ADSRLevModSens", "Sensitivity to Level Mod source", -99, 99},       // 83
    {"ADSRDelayMod", "Delay Mod Source", 0, 15},                          // 84
    {"ADSRDelModSens", "Sensitivity to Delay Mod source", -99, 99},       // 85
    {"ADSRAttMod", "Attack Mod Source", 0, 15},                           // 86
    {"ADSRAttModSens", "Sensitivity to Attack Mod source", -99, 99},      // 87
    {"ADSRHoldMod", "Hold Mod Source", 0, 15},                            // 88
    {"ADSRHoldModSens", "Sensitivity to Hold Mod source", -99, 99},       // 89
    {"ADSRDecayMod", "Decay Mod Source", 0, 15},                          // 90
    {"ADSRDecModSens", "Sensitivity to Decay Mod source", -99, 99},       // 91
    {"ADSRReleasMod", "Release Mod Source", 0, 15},                       // 92
    {"ADSRRelModSens", "Sensitivity to Release Mod source", -99, 99},     // 93
    {"Reserved", "Reserved for future use", 0, 15},                       // 94
    {"ADSRDelay", "Delay", 0, 127},                                       // 95
    {"ADSRAttack", "Attack", 0, 127},                                     // 96
    {"ADSRHold", "Hold", 0, 127},                                         // 97
    {"ADSRDecay", "Decay", 0, 127},                                       // 98
    {"ADSRSustain", "Sustain", 0, 127},                                   // 99
    {"ADSRRelease", "Release", 0, 127},                                   // 100
    {"ADSRVelLev", "Velocity Level", -99, 99},                            // 101
    {"Reserved", "Reserved for future use", 0, 15},                       // 102
    {"ADSRLevMod", "Level Mod Source", 0, 15},                            // 103
    {"ADSRLevModSens", "Sensitivity to Level Mod source", -99, 99},       // 104
    {"ADSRDelayMod", "Delay Mod Source", 0, 15},                          // 105
    {"ADSRDelModSens", "Sensitivity to Delay Mod source", -99, 99},       // 106
    {"ADSRAttMod", "Attack Mod Source", 0, 15},                           // 107
    {"ADSRAttModSens", "Sensitivity to Attack Mod source", -99, 99},      // 108
    {"ADSRHoldMod", "Hold Mod Source", 0, 15},                            // 109
    {"ADSRHoldModSens", "Sensitivity to Hold Mod source", -99, 99},       // 110
    {"ADSRDecayMod", "Decay Mod Source", 0, 15},                          // 111
    {"ADSRDecModSens", "Sensitivity to Decay Mod source", -99, 99},       // 112
    {"ADSRReleasMod", "Release Mod Source", 0, 15},                       // 113
    {"ADSRRelModSens", "Sensitivity to Release Mod source", -99, 99},     // 114
    {"Reserved", "Reserved for future use", 0, 15},                       // 115
    {"ADSRDelay", "Delay", 0, 99},                                        // 116
    {"ADSRAttack", "Attack", 0, 127},                                     // 117
    {"ADSRHold", "Hold", 0, 127},                                         // 118
    {"ADSRDecay", "Decay", 0, 127},                                       // 119
    {"ADSRSustain", "Sustain", 0, 127},                                   // 120
    {"ADSRRelease", "Release", 0, 127},                                   // 121
    {"ADSRVelLev", "Velocity Level", -99, 99},                            // 122
    {"ADSRKbdLvl", "Keyboard Level", -99, 99},                            // 123
    {"ADSRLevMod", "Level Mod Source", 0, 15},                            // 124
    {"ADSRLevModSens", "Sensitivity to Level Mod source", -99, 99},       // 125
    {"ADSRDelayMod", "Delay Mod Source", 0, 15},                          // 126
    {"ADSRDelModSens", "Sensitivity to Delay Mod source", -99, 99},       // 127
    {"ADSRAttMod_", "Attack Mod Source", 0, 15},                          // 128
    {"ADSRAttModSens", "Sensitivity to Attack Mod source", -99, 99},      // 129
    {"ADSRHoldMod", "Hold Mod Source", 0, 15},                            // 130
    {"ADSRHoldModSens", "Sensitivity to Hold Mod source", -99, 99},       // 131
    {"ADSRDecayMod", "Decay Mod Source", 0, 15},                          // 132
    {"ADSRDecModSens", "Sensitivity to Decay Mod source", -99, 99},       // 133
    {"ADSRReleasMod", "Release Mod Source", 0, 15},                       // 134
    {"ADSRRelModSens", "Sensitivity to Release Mod source", -99, 99},     // 135
    {"LFO1Shape", "LFO 1 waveshape", 0, 4},                               // 136
    {"LFO1Rate", "LFO 1 Speed", 0, 99},                                   // 137
    {"LFO1Amount", "LFO 1 Max signal level", 0, 99},                      // 138
    {"LFO1FadeIn", "LFO 1 mod fade in time", 0, 99},                      // 139
    {"LFO1Delay", "LFO 1 delay time", 0, 99},                             // 140
    {"LFO1Sync", "LFO 1 Sync", 0, 1},                                     // 141
    {"Reserved", "Reserved for future use", 0, 15},                       // 142
    {"L1AmtWhlSens", "Amount of mod controlled by Mod Wheel", -99, 99},   // 143
    {"L1RateWhlSens", "Amount of mod controlled by Rate Wheel", -99, 99}, // 144
    {"L1Mods", "LFO 1 Mod Source 1", 0, 15},                              // 145
    {"L1AmtSens", "Sensitivity to Mod Wheel", -99, 99},                   // 146
    {"L1RateSens", "Sensitivity to Rate Wheel", -99, 99},                 // 147
    {"LFO2Shape", "LFO 2 waveshape", 0, 4},                               // 148
    {"LFO2Rate", "LFO 2 Speed", 0, 99},                                   // 149
    {"LFO2Amount", "LFO 2 Max signal level", 0, 99},                      // 150
    {"LFO2FadeIn", "LFO 2 mod fade in time", 0, 99},                      // 151
    {"LFO2Delay", "LFO 2 delay time", 0, 99},                             // 152
    {"LFO2Sync", "LFO 2 Sync", 0, 1},                                     // 153
    {"Reserved", "Reserved for future use", 0, 15},                       // 154
    {"L2AmtWhlSens", "Amount of mod controlled by Mod Wheel", -99, 99},   // 155
    {"L2RateWhlSens", "Amount of mod controlled by Rate Wheel", -99, 99}, // 156
    {"L2Mods", "LFO 2 Mod Source 1", 0, 15},                              // 157
    {"L2AmtSens", "Sensitivity to Mod Wheel", -99, 99},                   // 158
    {"L2RateSens", "Sensitivity to Rate Wheel", -99, 99},                 // 159
    {"Input1", "Input 1 Source", 0, 15},                                  // 160
    {"Input2", "Input 2 Source", 0, 15},                                  // 161
    {"Reserved", "Reserved for future use", 0, 15},                       // 162
    {"CLK", "Clock Rate", 0, 99},                                         // 163
    {"ClkMod", "Clock Mod Source", 0, 15},                                // 164
    {"ClkModSens", "Clock Mod Source Sensitivity", -99, 99},              // 165
    {"LagTime", "Amount of Time before Clock mod begins", 0, 99},         // 166
    {"LagTimeMod", "Lag Time Mod Source", 0, 15},                         // 167
    {"LagTModSens", "Lag Time Mod Source Sensitivity", -99, 99},          // 168
    {"ProgType", "Synth Program Type", 0, 4},                             // 169
    {"XFadeXSPivot", "Crossfade CrossSwitch Pivot Point", 0, 127},        // 170
    {"XFadeXSCtl", "Crossfade CrossSwitch Mod Source", 0, 15},            // 171
    {"XFadeRegion", "Crossfade Region (width)", -99, 99},                 // 172
    {"PortType", "Portamento Type", 0, 1},                                // 173
    {"PortTime", "Portamento glide time between notes", 0, 99},           // 174
    {"PortTimeMod", "Portamento Time Mod Source", 0, 15},                 // 175
    {"PortTModSens", "Portamento Time Mod Source Sensitivity", -99, 99},  // 176
    {"SoloMode", "Solo Mode", 0, 1},                                      // 177
    {"BendRange", "Bend Range", 0, 23},                                   // 178
    {"Osc3Wave", "Osc 3 waveshape", 0, 123},                              // 179
    {"Osc3Coarse", "Osc 3 coarse tuning", -24, 24},                       // 180
    {"Osc3Fine", "Osc 3 fine tuning", -99, 99},                           // 181
    {"Reserved", "Reserved for future use", 0, 15},                       // 182
    {"Osc3Start", "Osc 3 Sample Start point", 0, 127},                    // 183
    {"Osc3StartMod", "Osc 3 Sample Start Modulation Source", 0, 15},      // 184
    {"Osc3SModSens", "Osc 3 Sensitivity to start Mod, Source", -99, 99},  // 185
    {"Reserved", "Reserved for future use", 0, 15},                       // 186
    {"Osc3ModRng", "Osc 3 Pich Mod Range for Mod Source 1 & 2", 0, 14},   // 187
    {"Osc3ModS", "Osc 3 Mod Source 1", 0, 15},                            // 188
    {"Osc3Mod1Sens", "Osc 3 Sensivity to Mod Source 1", -99, 99},         // 189
    {"Osc3Mod2Sens", "Osc 3 Sensivity to Mod Source 2", -99, 99},         // 190
    {"DCA3Level", "Programmed DCA 3 Volume", 0, 99},                      // 191
    {"DCA3ModS", "DCA 3 Mod Source 1", 0, 15},                            // 192
    {"DCA3Mod1Sens", "Sensitivity to Mod Source 1", -99, 99},             // 193
    {"DCA3Mod2Sens", "Sensitivity to Mod Source 2", -99, 99},             // 194
    {"HardSync2", "Sync On / Off", 0, 1},                                 // 195
    {"Osc4Wave", "Osc 4 waveshape", 0, 123},                              // 196
    {"Osc4Coarse", "Osc 4 coarse tuning", -24, 24},                       // 197
    {"Osc4Fine", "Osc 4 fine tuning", -99, 99},                           // 198
    {"Reserved", "Reserved for future use", 0, 15},                       // 199
    {"Osc4Start", "Osc 4 Sample Start point", 0, 127},                    // 200
    {"Osc4StartMod", "Osc 4 Sample Start Modulation Source", 0, 15},      // 201
    {"Osc4SModSens", "Osc 4 Sensitivity to start Mod, Source", -99, 99},  // 202
    {"Reserved", "Reserved for future use", 0, 15},                       // 203
    {"Osc4ModRng", "Osc 4 Pich Mod Range for Mod Source 1 & 2", 0, 14},   // 204
    {"Osc4ModS", "Osc 4 Mod Source 1", 0, 15},                            // 205
    {"Osc4Mod1Sens", "Osc 4 Sensivity to Mod Source 1", -99, 99},         // 206
    {"Osc4Mod2Sens", "Osc 4 Sensivity to Mod Source 2", -99, 99},         // 207
    {"DCA4Level", "Programmed DCA 2 Volume", 0, 99},                      // 208
    {"DCA4ModS", "DCA 4 Mod Source 1", 0, 15},                            // 209
    {"DCA4Mod1Sens", "Sensitivity to Mod Source 1", -99, 99},             // 210
    {"DCA4Mod2Sens", "Sensitivity to Mod Source 2", -99, 99},             // 211
    {"Pan2", "Left/Right Pan", -99, 99},                                  // 212
    {"Pan2ModS", "Pan 2 Mod Source 1", 0, 15},                            // 213
    {"Pan2Mod1Sens", "Pan 2 Mod 1 Sensitivity", -99, 99},                 // 214
    {"Pan2Mod2Sens", "Pan 2 Mod 2 Sensitivity", -99, 99},                 // 215
    {"Fil2Cutoff", "Programmed Filter cutoff frequency", 0, 99},          // 216
    {"Fil2Res", "Resonance", 0, 99},                                      // 217
    {"Fil2ModS", "Filter 2 Mod Source 1", 0, 15},                         // 218
    {"Fil2Mod1Sens", "Filter 2 Mod Source 1 Sensivity", -99, 99},         // 219
    {"Fil2Mod2Sens", "Filter 2 Mod Source 2 Sensivity", -99, 99},         // 220
    {"Fil2Mod3", "Filter 2 Mod Source 3", 0, 15},                         // 221
    {"Fil2Mod3Sens", "Filter 2 Mod Source 3 Sensivity", -99, 99},         // 222
    {"Res2Mod", "Res 2 Mod Source", 0, 15},                               // 223
    {"Res2ModSens", "Res 2 Mod Source Sensivity", -99, 99},               // 224
    {"Fil2Type", "Filter 2 Type", 0, 3},                                  // 225
    {"Fil2EnvSens", "Envelope Sensivity", -99, 99},                       // 226
    {"KsBreakPt", "Keyboard Break Point", 0, 127},                        // 227
    {"KsLowSlope", "Keyboard Scale Low Slope", -99, 99},                  // 228
    {"KsHighSlope", "Keyboard Scale High Slope", -99, 99},                // 229
    {"Reserved", "Reserved for future use", 0, 15},                       // 230
    {"ADSRDelay", "Filter 2 ADSR Delay", 0, 127},                         // 231
    {"ADSRAttack", "Filter 2 ADSR Attack", 0, 127},                       // 232
    {"ADSRHold", "Filter 2 ADSR Hold", 0, 127},                           // 233
    {"ADSRDecay", "Filter 2 ADSR Decay", 0, 127},                         // 234
    {"ADSRSustain", "Filter 2 ADSR Sustain", 0, 127},                     // 235
    {"ADSRRelease", "Filter 2 ADSR Release", 0, 127},                     // 236
    {"ADSRVelLev", "Filter 2 ADSR Velocity Level", -99, 99},              // 237
    {"Reserved", "Reserved for future use", 0, 15},                       // 238
    {"ADSRLevMod", "Level Mod Source", 0, 15},                            // 239
    {"ADSRLevModSens", "Sensitivity to Level Mod source", -99, 99},       // 240
    {"ADSRDelayMod", "Delay Mod Source", 0, 15},                          // 241
    {"ADSRDelModSens", "Sensitivity to Delay Mod source", -99, 99},       // 242
    {"ADSRAttMod", "Attack Mod Source", 0, 15},                           // 243
    {"ADSRAttModSens", "Sensitivity to Attack Mod source", -99, 99},      // 244
    {"ADSRHoldMod", "Hold Mod Source", 0, 15},                            // 245
    {"ADSRHoldModSens", "Sensitivity to Hold Mod source", -99, 99},       // 246
    {"ADSRDecayMod", "Decay Mod Source", 0, 15},                          // 247
    {"ADSRDecModSens", "Sensitivity to Decay Mod source", -99, 99},       // 248
    {"ADSRReleasMod", "Release Mod Source", 0, 15},                       // 249
    {"ADSRRelModSens", "Sensitivity to Release Mod source", -99, 99},     // 250
    {"Volume2", "Patch Volume 2", 0, 99},                                 // 251
    {"Reserved", "Reserved for future use", 0, 15},                       // 252
    {"ADSRDelay", "Delay", 0, 127},                                       // 253
    {"ADSRAttack", "Attack", 0, 127},                                     // 254
    {"ADSRHold", "Hold", 0, 127},                                         // 255
    {"ADSRDecay", "Decay", 0, 127},                                       // 256
    {"ADSRSustain", "Sustain", 0, 127},                                   // 257
    {"ADSRRelease", "Release", 0, 127},                                   // 258
    {"ADSRVelLev", "Velocity Level", -99, 99},                            // 259
    {"Reserved", "Reserved for future use", 0, 15},                       // 260
    {"ADSRLevMod", "Level Mod Source", 0, 15},                            // 261
    {"ADSRLevModSens", "Sensitivity to Level Mod source", -99, 99},       // 262
    {"ADSRDelayMod", "Delay Mod Source", 0, 15},                          // 263
    {"ADSRDelModSens", "Sensitivity to Delay Mod source", -99, 99},       // 264
    {"ADSRAttMod", "Attack Mod Source", 0, 15},                           // 265
    {"ADSRAttModSens", "Sensitivity to Attack Mod source", -99, 99},      // 266
    {"ADSRHoldMod", "Hold Mod Source", 0, 15},                            // 267
    {"ADSRHoldModSens", "Sensitivity to Hold Mod source", -99, 99},       // 268
    {"ADSRDecayMod", "Decay Mod Source", 0, 15},                          // 269
    {"ADSRDecModSens", "Sensitivity to Decay Mod source", -99, 99},       // 270
    {"ADSRReleasMod", "Release Mod Source", 0, 15},                       // 271
    {"ADSRRelModSens", "Sensitivity to Release Mod source", -99, 99},     // 272
    {"LegatoInit", "Legato Status upon recall", 0, 2},                    // 273
}};

// Entry i is Mod Source 2 row i: its number is ModSource2FirstNumber + i, and its partner comes
// from ModSource2PartnerRows. The 16-31 range is what SetModSource2InDump accepts and stores minus
// 16.
const std::array<TParameterRec, ModSource2Count> ModSource2Table = {{
    {"Osc1ModS2", "Osc 1 Mod Source 2", 16, 31},    // 0: number 330, partner row 9 ("Osc1ModS")
    {"Osc2ModS2", "Osc 2 Mod Source 2", 16, 31},    // 1: number 331, partner row 26 ("Osc2ModS")
    {"DCA1ModS2", "DCA 1 Mod Source 2", 16, 31},    // 2: number 332, partner row 13 ("DCA1ModS")
    {"DCA2ModS2", "DCA 2 Mod Source 2", 16, 31},    // 3: number 333, partner row 30 ("DCA2ModS")
    {"Fil1ModS2", "Filter 1 Mod Source 2", 16, 31}, // 4: number 334, partner row 35 ("Fil1ModS")
    {"Pan1ModS2", "Pan 1 Mod Source 2", 16, 31},    // 5: number 335, partner row 69 ("Pan1ModS")
    {"L1ModS2", "LFO 1 Mod Source 2", 16, 31},      // 6: number 336, partner row 145 ("L1Mods")
    {"L2ModS2", "LFO 2 Mod Source 2", 16, 31},      // 7: number 337, partner row 157 ("L2Mods")
    {"Osc3ModS2", "Osc 3 Mod Source 2", 16, 31},    // 8: number 338, partner row 188 ("Osc3ModS")
    {"Osc4ModS2", "Osc 4 Mod Source 2", 16, 31},    // 9: number 339, partner row 205 ("Osc4ModS")
    {"DCA3ModS2", "DCA 3 Mod Source 2", 16, 31},    // 10: number 340, partner row 192 ("DCA3ModS")
    {"DCA4ModS2", "DCA 4 Mod Source 2", 16, 31},    // 11: number 341, partner row 209 ("DCA4ModS")
    {"Fil2ModS2", "Filter 2 Mod Source 2", 16, 31}, // 12: number 342, partner row 218 ("Fil2ModS")
    {"Pan2ModS2", "Pan 2 Mod Source 2", 16, 31},    // 13: number 343, partner row 213 ("Pan2ModS")
}};

// Row numbers index the main table directly; numbers from ModSource2FirstNumber on index
// ModSource2Table. So, with the first number 330 given in that table's comments, 335 yields
// Pan1ModS2. Negative numbers, and numbers in the gap between the last row and the first Mod
// Source 2 number, give nullptr.
const TParameterRec *ParameterByNumber(int parameterNumber) {
    if (parameterNumber >= 0 && parameterNumber < ParameterCount)
        return &ParameterTable[static_cast<std::size_t>(parameterNumber)];
    const int r = parameterNumber - ModSource2FirstNumber;
    if (r >= 0 && r < ModSource2Count)
        return &ModSource2Table[static_cast<std::size_t>(r)];
    return nullptr;
}

// The one test of a valid parameter number, which TParameterLocks also relies on.
bool IsParameterNumber(int parameterNumber) {
    return ParameterByNumber(parameterNumber) != nullptr;
}

namespace {

// Accepts upper- and lower-case hex digits; anything else gives -1, so the caller can reject the
// text.
int HexDigitValue(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

// Bounds of the main table, checked by every function here before it indexes ParameterTable by
// row.
bool IsRow(int row) {
    return row >= 0 && row < ParameterCount;
}

} // namespace

// Needs exactly four characters and reads only positions 1 and 3 as the high and low nibble; the
// characters at 0 and 2 are not checked. Any other length, or a non-hex digit in either read
// position, gives nullopt.
std::optional<int8_t> TryNibbleStrToShortint(const std::string &text) {
    if (text.size() != 4)
        return std::nullopt;
    const int hi = HexDigitValue(text[1]);
    const int lo = HexDigitValue(text[3]);
    // Either digit failing rejects the whole text, so a half-read value is never returned.
    if (hi < 0 || lo < 0)
        return std::nullopt;
    // The digits go to NibblePairToShortint high first, the same order in which SetParameterValue
    // splits a byte and ParameterValue passes a dumped pair.
    return NibblePairToShortint(static_cast<uint8_t>(hi), static_cast<uint8_t>(lo));
}

// Malformed text reads as 0, which cannot be told apart from a real 0; TryNibbleStrToShortint
// keeps the difference.
int8_t NibbleStrToShortint(const std::string &text) {
    return TryNibbleStrToShortint(text).value_or(0);
}

bool HasParameter(const std::vector<uint8_t> &dump, int row) {
    // Both bytes of the row's pair must lie inside the dump: the size must exceed DumpOffset(row)
    // + 1, so a dump that ends after the first byte of the pair fails.
    return IsRow(row) && dump.size() > DumpOffset(row) + 1;
}

int8_t ParameterValue(const std::vector<uint8_t> &dump, int row) {
    // A row missing from the dump, or a number that is not a row, reads as 0.
    if (!HasParameter(dump, row))
        return 0;
    const std::size_t at = DumpOffset(row);
    return NibblePairToShortint(dump[at], dump[at + 1]);
}

bool SetParameterValue(std::vector<uint8_t> &dump, int row, int8_t value) {
    // Returns false and leaves the dump untouched when the pair is missing.
    if (!HasParameter(dump, row))
        return false;
    // The conversion keeps the two's-complement bits, so a negative value splits like its byte.
    const auto byte = static_cast<uint8_t>(value);
    const std::size_t at = DumpOffset(row);
    // Example: -5 is byte 0xFB and is stored as 0x0F followed by 0x0B.
    dump[at] = static_cast<uint8_t>(byte >> 4);
    dump[at + 1] = static_cast<uint8_t>(byte & 0x0F);
    return true;
}

// Rows listed in ModSource1Rows or SampleStartModRows. SetSliderValueInDump writes their value
// into the second byte alone, and ControlValueFromDump reads them through ModSource1OfValue.
bool IsLowNibbleRow(int row) {
    return std::find(ModSource1Rows.begin(), ModSource1Rows.end(), row) != ModSource1Rows.end() ||
           std::find(SampleStartModRows.begin(), SampleStartModRows.end(), row) !=
               SampleStartModRows.end();
}

int ModSource2PartnerRow(int modSource2Row) {
    // Maps a Mod Source 2 index 0-13 to its Mod Source 1 partner row; -1 outside that range.
    if (modSource2Row < 0 || modSource2Row >= ModSource2Count)
        return -1;
    return ModSource2PartnerRows[static_cast<std::size_t>(modSource2Row)];
}

int ModSource2RowOfPartner(int row) {
    // Reverse lookup: the first Mod Source 2 index whose partner is row, or -1 when the row has
    // none.
    const auto it = std::find(ModSource2PartnerRows.begin(), ModSource2PartnerRows.end(), row);
    // The position in ModSource2PartnerRows is the Mod Source 2 index, so it follows the order of
    // ModSource2Table.
    return it == ModSource2PartnerRows.end() ? -1
                                             : static_cast<int>(it - ModSource2PartnerRows.begin());
}

int ControlValueFromDump(const std::vector<uint8_t> &dump, int row) {
    // A row missing from the dump comes through as ParameterValue's 0.
    const int8_t value = ParameterValue(dump, row);
    // The coupled row and the low-nibble rows show their Mod Source 1 through ModSource1OfValue;
    // every other row shows its signed dumped value unchanged.
    if (row == CoupledModSourceRow || IsLowNibbleRow(row))
        return ModSource1OfValue(value);
    return value;
}

int ModSource2ValueFromDump(const std::vector<uint8_t> &dump) {
    // Reads the Mod Source 2 packed into the coupled row; when that pair is missing,
    // ModSource2OfValue receives 0.
    return ModSource2OfValue(ParameterValue(dump, CoupledModSourceRow));
}

bool SetModSource2InDump(std::vector<uint8_t> &dump, int value) {
    // Only 16-31 are accepted. The range check comes first, so an out-of-range value is refused
    // even when the dump is too short.
    if (value < 16 || value > 31 || !HasParameter(dump, CoupledModSourceRow))
        return false;
    // Stores the value minus 16 in the first byte of the coupled row (20 becomes 4), leaving the
    // second byte, which holds Mod Source 1, alone.
    dump[DumpOffset(CoupledModSourceRow)] = static_cast<uint8_t>(value - 16);
    return true;
}

bool IsWaveshapeRow(int row) {
    // The rows in WaveshapeRows, the only rows whose maximum depends on the device.
    return std::find(WaveshapeRows.begin(), WaveshapeRows.end(), row) != WaveshapeRows.end();
}

int RowMax(int row, int deviceIndex) {
    // A number that is not a row has no maximum and gives 0.
    if (!IsRow(row))
        return 0;
    // Device index 1 caps waveshape rows at BassWaveshapeMax; any other device index, and any
    // other row, uses the table's Max.
    if (deviceIndex == 1 && IsWaveshapeRow(row))
        return BassWaveshapeMax;
    return ParameterTable[static_cast<std::size_t>(row)].Max;
}

int ClampToRow(int row, int value, int deviceIndex) {
    // A number outside the rows is returned unchanged.
    if (!IsRow(row))
        return value;
    // Clamps between the table's Min and the device-dependent RowMax; for example, 30 on row 1
    // (range -24 to 24) becomes 24.
    return std::clamp(value, static_cast<int>(ParameterTable[static_cast<std::size_t>(row)].Min),
                      RowMax(row, deviceIndex));
}

int ClampToParameter(int parameterNumber, int value, int deviceIndex) {
    // Rows go through the device-aware ClampToRow.
    if (IsRow(parameterNumber))
        return ClampToRow(parameterNumber, value, deviceIndex);
    const TParameterRec *rec = ParameterByNumber(parameterNumber);
    // Negative numbers and numbers in the gap name nothing, and their value is returned as it is.
    if (rec == nullptr)
        return value;
    // Mod Source 2 numbers clamp to their entry's 16-31, so 40 on number 330 becomes 31.
    return std::clamp(value, static_cast<int>(rec->Min), static_cast<int>(rec->Max));
}

bool IsReservedRow(int row) {
    // Exact name comparison, the same test IsReservedParameterRow makes on the same table.
    return IsRow(row) &&
           std::string_view(ParameterTable[static_cast<std::size_t>(row)].Name) == "Reserved";
}

// The value a slider should show, or nullopt when the dump cannot supply it.
std::optional<int> SliderValueInDump(const std::vector<uint8_t> &dump, int parameterNumber,
                                     int deviceIndex) {
    // Only the Mod Source 2 coupled to CoupledModSourceRow is read from the dump, and it lives in
    // that row's bytes, so that pair must exist.
    if (parameterNumber == ModSource2ParameterNumber(CoupledModSource2Row)) {
        if (!HasParameter(dump, CoupledModSourceRow))
            return std::nullopt;
        return ModSource2ValueFromDump(dump);
    }
    // HasParameter is false for any number that is not a row, so Mod Source 2 numbers other than
    // the coupled one stop here with nullopt.
    if (!HasParameter(dump, parameterNumber))
        return std::nullopt;
    // The dumped value is clamped to the row's device-dependent range, so the slider never
    // receives a value outside it.
    return ClampToRow(parameterNumber, ControlValueFromDump(dump, parameterNumber), deviceIndex);
}

// Writes a slider value back. Returns false, leaving the dump untouched, when the number names
// nothing, the value lies outside the table's Min and Max, or the pair is missing.
bool SetSliderValueInDump(std::vector<uint8_t> &dump, int parameterNumber, int value) {
    const TParameterRec *rec = ParameterByNumber(parameterNumber);
    // Checks the table's Max rather than RowMax, so this range test does not depend on the device.
    if (rec == nullptr || value < rec->Min || value > rec->Max)
        return false;
    // The coupled Mod Source 2 goes into the first byte of the coupled row.
    if (parameterNumber == ModSource2ParameterNumber(CoupledModSource2Row))
        return SetModSource2InDump(dump, value);
    // Any other Mod Source 2 number fails this row check and returns false, as does a dump too
    // short for the row.
    if (!HasParameter(dump, parameterNumber))
        return false;
    // The coupled row and the low-nibble rows take their value in the second byte alone.
    if (parameterNumber == CoupledModSourceRow || IsLowNibbleRow(parameterNumber)) {
        // Only the second byte is written, so whatever the first byte holds, including the coupled
        // row's Mod Source 2, is kept.
        dump[DumpOffset(parameterNumber) + 1] = static_cast<uint8_t>(value);
        return true;
    }
    // Every other row stores its value as a signed byte split into two nibbles.
    return SetParameterValue(dump, parameterNumber, static_cast<int8_t>(value));
}

} // namespace tw
