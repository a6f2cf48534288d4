// The module's names and hints, as the module and its manuals word them (including their
// spelling, such as "Sensivity").
#include "params/valuenames.h"

#include <array>

namespace tw {
namespace {

// Function-local statics: safe to use from other files' static initialisers.
const std::array<std::string, 124> &SynthWaveNames() {
    // Indexed by the wave value 0-123 of a Synth oscillator; WaveName(0, x) reads here. The label
    // code also names the waves of oscillators 3 and 4 from this list when the Bass II is chosen.
    // The trailing numbers must match each entry's position, because inserting or removing a name
    // shifts the wave of every later entry.
    static const std::array<std::string, 124> names{
        "Sine",             // 0
        "Tri",              // 1
        "TriSaw",           // 2
        "Sawpul2",          // 3
        "Ramp",             // 4
        "Saw",              // 5
        "LightSaw",         // 6
        "SqawPulse",        // 7
        "SubSaw",           // 8
        "Square",           // 9
        "pwm33",            // 10
        "pwm31",            // 11
        "pwm26",            // 12
        "pwm21",            // 13
        "pwm16",            // 14
        "pwm11",            // 15
        "pwm6",             // 16
        "pwm1",             // 17
        "pwm41",            // 18
        "pwm46",            // 19
        "pwm48",            // 20
        "pwm49",            // 21
        "pwm50",            // 22
        "pwm51",            // 23
        "Saw Overdrive1",   // 24
        "Saw od2",          // 25
        "Saw od3",          // 26
        "Saw od4",          // 27
        "Saw od5",          // 28
        "Saw od6",          // 29
        "Saw od7",          // 30
        "Saw od8",          // 31
        "Saw od9",          // 32
        "Saw od10",         // 33
        "Saw od11",         // 34
        "Saw od12",         // 35
        "Saw od13",         // 36
        "Saw od14",         // 37
        "Saw od15",         // 38
        "Saw od16",         // 39
        "Saw od17",         // 40
        "Pulse Overdrive1", // 41
        "Pulse od2",        // 42
        "Pulse od3",        // 43
        "Pulse od4",        // 44
        "Pulse od5",        // 45
        "Pulse od6",        // 46
        "Pulse od7",        // 47
        "Pulse od8",        // 48
        "Pulse od9",        // 49
        "Pulse od10",       // 50
        "Pulse od11",       // 51
        "Pulse od12",       // 52
        "RingMod1",         // 53
        "RingMod2",         // 54
        "RingMod3",         // 55
        "RingMod4",         // 56
        "RingMod5",         // 57
        "RingMod6",         // 58
        "Organ1",           // 59
        "Hollow Tri",       // 60
        "Organ2",           // 61
        "Sharp Organ",      // 62
        "Phase Shift1",     // 63
        "Phase Shift2",     // 64
        "Phase Shift3",     // 65
        "Phase Shift4",     // 66
        "Phase Shift5",     // 67
        "Sharp Buzz",       // 68
        "RockMan",          // 69
        "Highpass Saw",     // 70
        "Phase Pulsaw",     // 71
        "Sharp Lead",       // 72
        "SyncPulse",        // 73
        "VocalBass",        // 74
        "fm2",              // 75
        "SawPul1",          // 76
        "Gravel1",          // 77
        "Gravel2",          // 78
        "Gravel3",          // 79
        "Gravel4",          // 80
        "CovabungA",        // 81
        "CovabungB",        // 82
        "CovabungC",        // 83
        "CovabungD",        // 84
        "ColdTrain1",       // 85
        "ColdTrain2",       // 86
        "Metal Gtr1",       // 87
        "Metal Gtr2",       // 88
        "Cello",            // 89
        "Nasty",            // 90
        "SynBas",           // 91
        "MemBS1",           // 92
        "MemBS2",           // 93
        "m851",             // 94
        "Bass5a",           // 95
        "Bass6b",           // 96
        "Bass8a",           // 97
        "Bass7a",           // 98
        "Bass2a",           // 99
        "Turbo1",           // 100
        "Power Fifth",      // 101
        "White Noise",      // 102
        "Noise8",           // 103
        "Noise9",           // 104
        "Strike",           // 105
        "Synth26",          // 106
        "Synth29",          // 107
        "BuzzBomb",         // 108
        "Spring Pluk",      // 109
        "Strat Pluk",       // 110
        "fmBlock",          // 111
        "PercuStr",         // 112
        "Pluk",             // 113
        "Percmp3",          // 114
        "Arpeg2",           // 115
        "Mashta",           // 116
        "Addex2",           // 117
        "ModDemo",          // 118
        "LostBoy",          // 119
        "BigMark",          // 120
        "Faux Vox1",        // 121
        "Faux Vox2",        // 122
        "Zap",              // 123
    };
    // Returns the same static array on every call, so references handed out by Lookup stay valid.
    return names;
}

// The wave list for device index 1. It is shorter than the Synth list, so a wave value of 78-123
// finds no name here and the label shows the number instead.
const std::array<std::string, 78> &Bass2WaveNames() {
    // Entry i is the name of wave i, from 0 to 77; WaveNameCount(1) reports the 78 entries.
    static const std::array<std::string, 78> names{
        "Spctr1",     // 0
        "AcBass 1",   // 1
        "HofBas",     // 2
        "Fretless 1", // 3
        "FINGBS",     // 4
        "PICKBS",     // 5
        "Fretless 2", // 6
        "SLAPBS",     // 7
        "Acbass 2",   // 8
        "SYNBAS",     // 9
        "SYNBS2",     // 10
        "SYNBS3",     // 11
        "SYNBS4",     // 12
        "FM-1",       // 13
        "FM-2",       // 14
        "FM-3",       // 15
        "FM-4",       // 16
        "FM-5",       // 17
        "FM-6",       // 18
        "FM-7",       // 19
        "FM-8",       // 20
        "MiniPluk",   // 21
        "MiniSust",   // 22
        "MiniLead",   // 23
        "MEMBS1",     // 24
        "MEMBS2",     // 25
        "MMMUTE",     // 26
        "HARMONIC",   // 27
        "M514",       // 28
        "M521",       // 29
        "M511",       // 30
        "M821",       // 31
        "M821B",      // 32
        "M823",       // 33
        "M851",       // 34
        "M852",       // 35
        "M8B41",      // 36
        "RBASS",      // 37
        "Acbass 3",   // 38
        "ROUNDF",     // 39
        "JAZZB3",     // 40
        "POPOV1",     // 41
        "POPOV2",     // 42
        "CLRFND",     // 43
        "MM Pick",    // 44
        "JUPITR",     // 45
        "VOCALB",     // 46
        "SINE",       // 47
        "TRI",        // 48
        "TRISAW",     // 49
        "RAMP",       // 50
        "SAW",        // 51
        "SUBSAW",     // 52
        "SQUARE",     // 53
        "pwm1",       // 54
        "pwm2",       // 55
        "pwm3",       // 56
        "pwm3",       // 57
        "pwm4",       // 58
        "pwm5",       // 59
        "pwm6",       // 60
        "saw od1",    // 61
        "saw od2",    // 62
        "saw od3",    // 63
        "saw od4",    // 64
        "pulse od1",  // 65
        "pulse od2",  // 66
        "pulse od3",  // 67
        "pulse od4",  // 68
        "micbass1",   // 69
        "micbass2",   // 70
        "micbass3",   // 71
        "strat pluk", // 72
        "Fretless 3", // 73
        "Fretless 4", // 74
        "Pop",        // 75
        "PBass1",     // 76
        "PBass2",     // 77
    };
    return names;
}

// Names for the pitch-modulation range of row 8. Values 0-11 step by one semitone, but 12 and 13
// jump to one and two octaves, so a value's name is not a count of semitones past 11.
const std::array<std::string, 14> &PitchModRanges() {
    // Fourteen entries, 0-13: a value of 14 or more, or a negative one, gets the empty string from
    // Lookup.
    static const std::array<std::string, 14> names{
        "Off",          // 0
        "1 semitone",   // 1
        "2 semitones",  // 2
        "3 semitones",  // 3
        "4 semitones",  // 4
        "5 semitones",  // 5
        "6 semitones",  // 6
        "7 semitones",  // 7
        "8 semitones",  // 8
        "9 semitones",  // 9
        "10 semitones", // 10
        "11 semitones", // 11
        "1 octave",     // 12
        "2 octaves",    // 13
    };
    return names;
}

// The sixteen modulation sources, so that every four-bit value has a name. The label code masks
// Mod Source 2 values and low-nibble rows with x & 15 before ModSourceName, so those always find a
// name; a whole-value row can still hold 16 or more and miss.
const std::array<std::string, 16> &ModSources() {
    // Example: a byte of 0x59 on a low-nibble row masks to 9 and names LFO 1; a whole-value row
    // holding 9 names the same source.
    static const std::array<std::string, 16> names{
        "Off",                              // 0
        "Velocity",                         // 1
        "Keyboard",                         // 2
        "Key Scalar 1",                     // 3
        "Key Scalar 2",                     // 4
        "Mod Wheel",                        // 5
        "Pressure",                         // 6
        "Aux Env 1",                        // 7
        "Aux Env 2",                        // 8
        "LFO 1",                            // 9
        "LFO 2",                            // 10
        "Sample and Hold Output 1",         // 11
        "Random",                           // 12
        "Pitch Wheel",                      // 13
        "MIDI Breath Controller (#2)",      // 14
        "MIDI Expression Controller (#11)", // 15
    };
    return names;
}

// Filter type names for rows 42 and 225, where the stored value 0-3 is the index into this list.
const std::array<std::string, 4> &FilterTypes() {
    // Values 0 and 1 differ only in the number of poles, so 1 is the steeper low pass, not a
    // different response shape.
    static const std::array<std::string, 4> names{
        "Low Pass 2 pole", // 0
        "Low Pass 4 pole", // 1
        "Band Pass",       // 2
        "High Pass",       // 3
    };
    return names;
}

// Shapes for the two LFO waveform rows, 136 and 148, values 0-4; the label code reads both rows
// through this one list.
const std::array<std::string, 5> &LfoShapes() {
    // Value 4 names the random shape; anything from 5 up gets no name and is shown as its number.
    static const std::array<std::string, 5> names{
        "Triangle", // 0
        "Sawtooth", // 1
        "Ramp",     // 2
        "Square",   // 3
        "Random",   // 4
    };
    return names;
}

// Names for row 169, values 0-4. They tell which oscillator pairs sound: one pair alone, both
// layered, or both split by a switch or a crossfade.
const std::array<std::string, 5> &ProgramTypes() {
    // Values 3 and 4 divide the keyboard by the note of row 170, and row 172's width matters only
    // with value 4, as that row's hint says.
    static const std::array<std::string, 5> names{
        "Oscillator pair 1 (uses osc 1 and 2)", // 0
        "Oscillator pair 2 (uses osc 3 and 4)", // 1
        "Oscillator pair 1 & 2 layered",        // 2
        "Oscillator pair 1 & 2 cross switch",   // 3
        "Oscillator pair 1 & 2 crossfade",      // 4
    };
    return names;
}

// One hint per table row, in row order, so ParameterHint(row) reads the entry at the row's own
// index. The 274 entries cover rows 0-273, and a Mod Source 2 number is past the end.
const std::array<std::string, 274> &ParameterHints() {
    // The two halves of the table repeat their hints at the section offsets: oscillators 1 + 2 at
    // 0-32 and 3 + 4 at 179-211, filter 1 at 33-47 and filter 2 at 216-230, and the envelopes
    // alike. A change to one row's hint usually needs the same change at its counterpart. Entries
    // of a single "X" are one-letter texts, not the empty string, so they can be told apart from
    // Lookup's miss. Hints 141 and 153 carry a carriage return inside the text, and callers
    // receive it as it is.
    static const std::array<std::string, 274> names{
        "Select the Waveform or Tone to be used for Oscillator 1",                              // 0
        "Adjust the Master Tuning in semitone steps",                                           // 1
        "Adjust the Master Tuning in cents",                                                    // 2
        "X",                                                                                    // 3
        "Select one of the 128 \"time points\" where the Wave shall be started from",           // 4
        "Apply one of the Modulation Sources to the Wave Start Point (see parameter above)",    // 5
        "Set the Sensivity (how close to the selected Wave Start) of when the wave will start", // 6
        "X",                                                                                    // 7
        "Set Pitch Modulation Range of the Modulation Source, in semitones, for Mod Source 1 and 2", // 8
        "Select Modulation Source 1 for the Pitch Modulation of Osc 1", // 9
        "Set Sensivity of Mod Source 1",                                // 10
        "Set Sensivity of Mod Source 2",                                // 11
        "Set Volume of the Oscillator (or Wave)",                       // 12
        "Select modulation source 1 for DCA 1",                         // 13
        "Set Sensivity of DCA 1 Mod Source 1 - the higher the Sensivity is set, the greater the "
        "Range",                                                                             // 14
        "Set Sensivity of DCA 1 Mod Source 2",                                               // 15
        "Turn the Oscillator Sync ON or OFF",                                                // 16
        "Select the Waveform or Tone to be used for Oscillator 2",                           // 17
        "Adjust the Master Tuning in semitone steps",                                        // 18
        "Adjust the Master Tuning in cents",                                                 // 19
        "X",                                                                                 // 20
        "Select one of the 128 \"time points\" where the Wave shall be started from",        // 21
        "Apply one of the Modulation Sources to the Wave Start Point (see parameter above)", // 22
        "Set the Sensivity (how close to the selected Wave Start) of when the wave will start", // 23
        "X", // 24
        "Set Pitch Modulation Range of the Modulation Source, in semitones, for Mod Source 1 and 2", // 25
        "Select modulation source 1 for the Pitch Modulation of Osc 2", // 26
        "Set Sensivity of Mod Source 1",                                // 27
        "Set Sensivity of Mod Source 2",                                // 28
        "Set Volume of the Oscillator (or Wave)",                       // 29
        "Select modulation source 1 for DCA 2",                         // 30
        "Set Sensivity of DCA 2 Mod Source 1 - the higher the Sensivity is set, the greater the "
        "Range",                               // 31
        "Set Sensivity of DCA 2 Mod Source 2", // 32
        "Set the initial Cutoff Frequency.  Lower values give a more dull sound, higher values "
        "give a brighter sound", // 33
        "Set the amount of Gain at the filter's cutoff frequency. CAUTION: a high value can lead "
        "to distortion at high system level !",                                               // 34
        "Select a Modulation Source to use for modulation of the filter",                     // 35
        "Set Sensivity of Mod Source 1",                                                      // 36
        "Set Sensivity of Mod Source 2",                                                      // 37
        "Select one of the Modulation Sources to use for modulation of the filter",           // 38
        "Set Sensivity of Mod Source 3",                                                      // 39
        "Select one of the Modulation Sources to use for resonance modulation of the filter", // 40
        "Set Sensivity of the Resonance Mod Source",                                          // 41
        "Select the type of filter to be used",                                               // 42
        "Set the amount of envelope control applied to the filter",                           // 43
        "Set the key at which the keyboard scale breaks",                                     // 44
        "Set how fast or slow the keyboard scaling rises or falls - on the LEFT side of the "
        "breakpoint", // 45
        "Set how fast or slow the keyboard scaling rises or falls - on the RIGHT side of the "
        "breakpoint",                                                       // 46
        "X",                                                                // 47
        "Set the amount of time before the attack of the envelopes starts", // 48
        "Set the amount of time it takes for the envelope to reach its set amount as determined by "
        "the Envelope Sensivity",                                                        // 49
        "Set the amount of time the envelope maintains its Peak Level",                  // 50
        "Set the amount of time it takes for the envelope to reach its sustain level",   // 51
        "Set the amount of time the envelope sustains",                                  // 52
        "Set the amount of time the envelope sustains after the note has been released", // 53
        "Apply a velocity level to the aux envelope amount",                             // 54
        "X",                                                                             // 55
        "Select modulation source for the envelope",                                     // 56
        "Select how much the mod source affects the envelope amount",                    // 57
        "Select modulation source for the envelope",                                     // 58
        "Select how much the mod source affects the envelope amount",                    // 59
        "Select modulation source for the envelope",                                     // 60
        "Select how much the mod source affects the envelope amount",                    // 61
        "Select modulation source for the envelope",                                     // 62
        "Select how much the mod source affects the envelope amount",                    // 63
        "Select modulation source for the envelope",                                     // 64
        "Select how much the mod source affects the envelope amount",                    // 65
        "Select modulation source for the envelope",                                     // 66
        "Select how much the mod source affects the envelope amount",                    // 67
        "Pan the program left to right",                                                 // 68
        "Select modulation source 1 for Pan Modulation",                                 // 69
        "Set the sensivity of Pan Modulation Source 1",                                  // 70
        "Set the sensivity of Pan Modulation Source 2",                                  // 71
        "Set the Patch Volume 1",                                                        // 72
        "X",                                                                             // 73
        "Set the amount of time before the attack of the envelopes starts",              // 74
        "Set the amount of time it takes for the envelope to reach its set amount as determined by "
        "the Envelope Sensivity",                                                        // 75
        "Set the amount of time the envelope maintains its Peak Level",                  // 76
        "Set the amount of time it takes for the envelope to reach its sustain level",   // 77
        "Set the amount of time the envelope sustains",                                  // 78
        "Set the amount of time the envelope sustains after the note has been released", // 79
        "Apply a velocity level to the amplitude envelope amount",                       // 80
        "X",                                                                             // 81
        "Select modulation source for the envelope",                                     // 82
        "Select how much the mod source affects the envelope amount",                    // 83
        "Select modulation source for the envelope",                                     // 84
        "Select how much the mod source affects the envelope amount",                    // 85
        "Select modulation source for the envelope",                                     // 86
        "Select how much the mod source affects the envelope amount",                    // 87
        "Select modulation source for the envelope",                                     // 88
        "Select how much the mod source affects the envelope amount",                    // 89
        "Select modulation source for the envelope",                                     // 90
        "Select how much the mod source affects the envelope amount",                    // 91
        "Select modulation source for the envelope",                                     // 92
        "Select how much the mod source affects the envelope amount",                    // 93
        "X",                                                                             // 94
        "Set the amount of time before the attack of the envelopes starts",              // 95
        "Set the amount of time it takes for the envelope to reach its set amount as determined by "
        "the Envelope Sensivity",                                                        // 96
        "Set the amount of time the envelope maintains its Peak Level",                  // 97
        "Set the amount of time it takes for the envelope to reach its sustain level",   // 98
        "Set the amount of time the envelope sustains",                                  // 99
        "Set the amount of time the envelope sustains after the note has been released", // 100
        "Apply a velocity level to the aux envelope amount",                             // 101
        "X",                                                                             // 102
        "Select modulation source for the envelope",                                     // 103
        "Select how much the mod source affects the envelope amount",                    // 104
        "Select modulation source for the envelope",                                     // 105
        "Select how much the mod source affects the envelope amount",                    // 106
        "Select modulation source for the envelope",                                     // 107
        "Select how much the mod source affects the envelope amount",                    // 108
        "Select modulation source for the envelope",                                     // 109
        "Select how much the mod source affects the envelope amount",                    // 110
        "Select modulation source for the envelope",                                     // 111
        "Select how much the mod source affects the envelope amount",                    // 112
        "Select modulation source for the envelope",                                     // 113
        "Select how much the mod source affects the envelope amount",                    // 114
        "X",                                                                             // 115
        "Set the amount of time before the attack of the envelopes starts",              // 116
        "Set the amount of time it takes for the envelope to reach its set amount as determined by "
        "the Envelope Sensivity",                                                        // 117
        "Set the amount of time the envelope maintains its Peak Level",                  // 118
        "Set the amount of time it takes for the envelope to reach its sustain level",   // 119
        "Set the amount of time the envelope sustains",                                  // 120
        "Set the amount of time the envelope sustains after the note has been released", // 121
        "Apply a velocity level to the aux envelope amount",                             // 122
        "Set the Keyboard Level",                                                        // 123
        "Select modulation source",                                                      // 124
        "Select how much the mod source affects the envelope amount",                    // 125
        "Select modulation source",                                                      // 126
        "Select how much the mod source affects the envelope amount",                    // 127
        "Select modulation source",                                                      // 128
        "Select how much the mod source affects the envelope amount",                    // 129
        "Select modulation source",                                                      // 130
        "Select how much the mod source affects the envelope amount",                    // 131
        "Select modulation source",                                                      // 132
        "Select how much the mod source affects the envelope amount",                    // 133
        "Select modulation source",                                                      // 134
        "Select how much the mod source affects the envelope amount",                    // 135
        "Select the Waveform to be used for the LFO",                                    // 136
        "Set the speed of the LFO",                                                      // 137
        "Set the maximum signal level generated by the LFO",                             // 138
        "Set the amount of time over which the LFO modulation fades in",                 // 139
        "Set a delay time before the LFO will start",                                    // 140
        "Turn the sync ON or OFF. When the sync is turned ON the LFO will always\rrestart at the "
        "same point on the LFO wave when a key is pressed",              // 141
        "X",                                                             // 142
        "Set the amount of LFO modulation controlled by the mod wheel",  // 143
        "Set the rate (speed) of the LFO from the mod wheel",            // 144
        "Select modulation source 1 to modulate the LFO amount",         // 145
        "Set the sensivity of the modulator (Mod Wheel)",                // 146
        "Set the sensivity of the modulator (Rate Wheel)",               // 147
        "Select the Waveform to be used for the LFO",                    // 148
        "Set the speed of the LFO",                                      // 149
        "Set the maximum signal level generated by the LFO",             // 150
        "Set the amount of time over which the LFO modulation fades in", // 151
        "Set a delay time before the LFO will start",                    // 152
        "Turn the sync ON or OFF. When the sync is turned ON the LFO will always\rrestart at the "
        "same point on the LFO wave when a key is pressed",                      // 153
        "X",                                                                     // 154
        "Set the amount of LFO modulation controlled by the mod wheel",          // 155
        "Set the rate (speed) of the LFO from the mod wheel",                    // 156
        "Select modulation source 1 to modulate the LFO amount",                 // 157
        "Set the sensivity of the modulator (Mod Wheel)",                        // 158
        "Set the sensivity of the modulator (Rate Wheel)",                       // 159
        "Select one of the Sample And Hold input sources",                       // 160
        "Select a second Sample And Hold input source",                          // 161
        "X",                                                                     // 162
        "Determine how many samples are taken from the input source",            // 163
        "Select modulation source to modulate the clock",                        // 164
        "Scale the clock modulation source",                                     // 165
        "Set the amount of time before Clock Rate modulation begins",            // 166
        "Set the glide or smoothing between steps in the output",                // 167
        "Scale the lag time modulation source",                                  // 168
        "Select the type of patch You want",                                     // 169
        "This is the MIDI note number where the crossfade or switch will occur", // 170
        "Select a modulation source to modulate the crossfade / cross switch",   // 171
        "Set the width of the crossfade. This only has effect if You select program type 4 "
        "(crossfade)",                                              // 172
        "Switch Portamento On - Off",                               // 173
        "Set the \"glide\" time between notes",                     // 174
        "Select modulation source to modulate the portamento time", // 175
        "Set the sensivity of the portamento time mod source",      // 176
        "When Solo Mode is on, any note played on the channel will cut other notes off (monophonic "
        "nonlegato style)",                                                                  // 177
        "Set the Bend Range",                                                                // 178
        "Select the Waveform or Tone to be used for Oscillator 3",                           // 179
        "Adjust the Master Tuning in semitone steps",                                        // 180
        "Adjust the Master Tuning in cents",                                                 // 181
        "X",                                                                                 // 182
        "Select one of the 128 \"time points\" where the Wave shall be started from",        // 183
        "Apply one of the Modulation Sources to the Wave Start Point (see parameter above)", // 184
        "Set the Sensivity (how close to the selected Wave Start) of when the wave will start", // 185
        "X", // 186
        "Set Pitch Modulation Range of the Modulation Source, in semitones, for Mod Source 1 and 2", // 187
        "Select modulation source XXX for the Pitch Modulation of Osc 1", // 188
        "Set Sensivity of Mod Source 1",                                  // 189
        "Set Sensivity of Mod Source 2",                                  // 190
        "Set Volume of the Oscillator (or Wave)",                         // 191
        "Select the Modulation Source(s) for DCA 3",                      // 192
        "Set Sensivity of DCA 3 Mod Source 1 - the higher the Sensivity is set, the greater the "
        "Range",                                                                             // 193
        "Set Sensivity of DCA 3 Mod Source 2",                                               // 194
        "Turn the Oscillator Sync ON or OFF",                                                // 195
        "Select the Waveform or Tone to be used for Oscillator 3",                           // 196
        "Adjust the Master Tuning in semitone steps",                                        // 197
        "Adjust the Master Tuning in cents",                                                 // 198
        "X",                                                                                 // 199
        "Select one of the 128 \"time points\" where the Wave shall be started from",        // 200
        "Apply one of the Modulation Sources to the Wave Start Point (see parameter above)", // 201
        "Set the Sensivity (how close to the selected Wave Start) of when the wave will start", // 202
        "X", // 203
        "Set Pitch Modulation Range of the Modulation Source, in semitones, for Mod Source 1 and 2", // 204
        "Select modulation source YYY for the Pitch Modulation of Osc 1", // 205
        "Set Sensivity of Mod Source 1",                                  // 206
        "Set Sensivity of Mod Source 2",                                  // 207
        "Set Volume of the Oscillator (or Wave)",                         // 208
        "Select the Modulation Source(s) for DCA 4",                      // 209
        "Set Sensivity of DCA 4 Mod Source 1 - the higher the Sensivity is set, the greater the "
        "Range",                                           // 210
        "Set Sensivity of DCA 4 Mod Source 2",             // 211
        "Pan the program left to right",                   // 212
        "Select modulation source 1 for Pan Modulation 2", // 213
        "Set the sensivity of Pan Modulation Source 1",    // 214
        "Set the sensivity of Pan Modulation Source 2",    // 215
        "Set the initial Cutoff Frequency.  Lower values give a more dull sound, higher values "
        "give a brighter sound", // 216
        "Set the amount of Gain at the filter's cutoff frequency. CAUTION: a high value can lead "
        "to distortion at high system level !",                                               // 217
        "Select a Modulation Source to use for modulation of the filter",                     // 218
        "Set Sensivity of Mod Source 1",                                                      // 219
        "Set Sensivity of Mod Source 2",                                                      // 220
        "Select one of the Modulation Sources to use for modulation of the filter",           // 221
        "Set Sensivity of Mod Source 3",                                                      // 222
        "Select one of the Modulation Sources to use for resonance modulation of the filter", // 223
        "Set Sensivity of the Resonance Mod Source",                                          // 224
        "Select the type of filter to be used",                                               // 225
        "Set the amount of envelope control applied to the filter",                           // 226
        "Set the key at which the keyboard scale breaks",                                     // 227
        "Set how fast or slow the keyboard scaling rises or falls - on the LEFT side of the "
        "breakpoint", // 228
        "Set how fast or slow the keyboard scaling rises or falls - on the RIGHT side of the "
        "breakpoint",                                                       // 229
        "X",                                                                // 230
        "Set the amount of time before the attack of the envelopes starts", // 231
        "Set the amount of time it takes for the envelope to reach its set amount as determined by "
        "the Envelope Sensivity",                                                        // 232
        "Set the amount of time the envelope maintains its Peak Level",                  // 233
        "Set the amount of time it takes for the envelope to reach its sustain level",   // 234
        "Set the amount of time the envelope sustains",                                  // 235
        "Set the amount of time the envelope sustains after the note has been released", // 236
        "Apply a velocity level to the aux envelope amount",                             // 237
        "X",                                                                             // 238
        "Select modulation source for the envelope",                                     // 239
        "Select how much the mod source affects the envelope amount",                    // 240
        "Select modulation source for the envelope",                                     // 241
        "Select how much the mod source affects the envelope amount",                    // 242
        "Select modulation source for the envelope",                                     // 243
        "Select how much the mod source affects the envelope amount",                    // 244
        "Select modulation source for the envelope",                                     // 245
        "Select how much the mod source affects the envelope amount",                    // 246
        "Select modulation source for the envelope",                                     // 247
        "Select how much the mod source affects the envelope amount",                    // 248
        "Select modulation source for the envelope",                                     // 249
        "Select how much the mod source affects the envelope amount",                    // 250
        "Set the Patch Volume 2",                                                        // 251
        "X",                                                                             // 252
        "Set the amount of time before the attack of the envelopes starts",              // 253
        "Set the amount of time it takes for the envelope to reach its set amount as determined by "
        "the Envelope Sensivity",                                                        // 254
        "Set the amount of time the envelope maintains its Peak Level",                  // 255
        "Set the amount of time it takes for the envelope to reach its sustain level",   // 256
        "Set the amount of time the envelope sustains",                                  // 257
        "Set the amount of time the envelope sustains after the note has been released", // 258
        "Apply a velocity level to the amplitude envelope amount",                       // 259
        "X",                                                                             // 260
        "Select modulation source for the envelope",                                     // 261
        "Select how much the mod source affects the envelope amount",                    // 262
        "Select modulation source for the envelope",                                     // 263
        "Select how much the mod source affects the envelope amount",                    // 264
        "Select modulation source for the envelope",                                     // 265
        "Select how much the mod source affects the envelope amount",                    // 266
        "Select modulation source for the envelope",                                     // 267
        "Select how much the mod source affects the envelope amount",                    // 268
        "Select modulation source for the envelope",                                     // 269
        "Select how much the mod source affects the envelope amount",                    // 270
        "Select modulation source for the envelope",                                     // 271
        "Select how much the mod source affects the envelope amount",                    // 272
        "Legato Status upon recall",                                                     // 273
    };
    // Like every list here, the array is built on first use and then handed out by reference.
    return names;
}

// Hints for the fourteen Mod Source 2 parameters, indexed by their offset 0-13 from the first Mod
// Source 2 number rather than by row.
const std::array<std::string, 14> &ModSource2Hints() {
    // The order is pitch of oscillators 1 and 2, DCA 1 and 2, filter 1, pan and the two LFO
    // amounts, then the same for the second half. The two pan entries and the two LFO entries read
    // alike, so the index, not the text, tells the parameters apart.
    static const std::array<std::string, 14> names{
        "Select modulation source 2 for the Pitch Modulation of Osc 1", // 0
        "Select modulation source 2 for the Pitch Modulation of Osc 2", // 1
        "Select modulation source 2 for DCA 1",                         // 2
        "Select modulation source 2 for DCA 2",                         // 3
        "Select modulation source 2 to modulate Filter 1",              // 4
        "Select modulation source 2 for Pan Modulation",                // 5
        "Select modulation source 2 to modulate the LFO amount",        // 6
        "Select modulation source 2 to modulate the LFO amount",        // 7
        "Select modulation source 2 for the Pitch Modulation of Osc 3", // 8
        "Select modulation source 2 for the Pitch Modulation of Osc 4", // 9
        "Select modulation source 2 for DCA 3",                         // 10
        "Select modulation source 2 for DCA 4",                         // 11
        "Select modulation source 2 to modulate Filter 2",              // 12
        "Select modulation source 2 for Pan Modulation",                // 13
    };
    return names;
}

// The Synth's ROM patch names. RomPatchName subtracts kFirstRomPatch from a patch number before it
// reads here, and the trailing numbers, counting from 64, give the patch number of each entry.
const std::array<std::string, 192> &SynthRomNames() {
    // 192 entries, so patch 64 reads index 0 and patch 255 reads index 191; a missing or extra
    // name would shift every later patch.
    static const std::array<std::string, 192> names{
        "Polyana",             // 64
        "Junoah",              // 65
        "Fuzz Lead",           // 66
        "Punch Out",           // 67
        "Micros",              // 68
        "Release Chimes",      // 69
        "Acid Bass",           // 70
        "Square It",           // 71
        "High Rise",           // 72
        "Mini Bass",           // 73
        "Mini Complead",       // 74
        "Dubb Bass",           // 75
        "Simple Sync",         // 76
        "Rezzun",              // 77
        "Low Oct Bass",        // 78
        "Voxxy",               // 79
        "Format Vox",          // 80
        "Poly Hub",            // 81
        "Pulse Clav",          // 82
        "Sharp Bass",          // 83
        "CS Poly Brass",       // 84
        "Paddish",             // 85
        "Technoid",            // 86
        "Mini Fifth",          // 87
        "6th of Jupiter",      // 88
        "Skinny",              // 89
        "Mini Lead Too",       // 90
        "Fuzzy Pluck",         // 91
        "Tick Lead",           // 92
        "Thin Long Pulse",     // 93
        "Bellsang",            // 94
        "Razor Lead 1",        // 95
        "Generic Micro",       // 96
        "The Grinch",          // 97
        "Mr. Softy",           // 98
        "4th Mini",            // 99
        "Synth-o-Comp",        // 100
        "Perc Organ",          // 101
        "Solo Digibass",       // 102
        "High Pass",           // 103
        "Rezzy Square",        // 104
        "Round Bass",          // 105
        "Poly Strings",        // 106
        "Touch Syncer",        // 107
        "Slow Jupiter",        // 108
        "Proff Clavy",         // 109
        "Simplan",             // 110
        "Slow Cat",            // 111
        "Faker Lead",          // 112
        "Digigrunge",          // 113
        "Grunge Bell",         // 114
        "Good Bass",           // 115
        "Grunge Bass",         // 116
        "Fast Brass",          // 117
        "Wazzit",              // 118
        "CS Smooth Pad",       // 119
        "Maconhigh",           // 120
        "Slow Drag",           // 121
        "Smooth",              // 122
        "S/H Bass",            // 123
        "Disco Fever",         // 124
        "Mod Youlate",         // 125
        "Real Mini",           // 126
        "Pluck Organ",         // 127
        "Funkoid",             // 128
        "Blade Bass",          // 129
        "Sample Sync",         // 130
        "5th Bigmark",         // 131
        "Raver #1",            // 132
        "Band Pass Pad",       // 133
        "Harp On It",          // 134
        "Mel Grunge Bass",     // 135
        "Royalist",            // 136
        "Razor Lead 2",        // 137
        "Perco Pad",           // 138
        "Gringe Bass",         // 139
        "Heavy Sync",          // 140
        "Waterfall",           // 141
        "Lucky Charm",         // 142
        "Square Pad",          // 143
        "Bigg Bass",           // 144
        "Sharp Lead",          // 145
        "Harpsi",              // 146
        "Alchemist",           // 147
        "Big-alog",            // 148
        "Computerized",        // 149
        "Faux Vox",            // 150
        "Pitch Sweep Waveseq", // 151
        "7th Step",            // 152
        "Choir Bells",         // 153
        "Harp On It",          // 154
        "Risen",               // 155
        "Sewer Noise",         // 156
        "Easterna",            // 157
        "Thin Pulse",          // 158
        "Octi",                // 159
        "Perky Organ",         // 160
        "Cheeze Piano",        // 161
        "Profetic Lead",       // 162
        "Memory Comp",         // 163
        "Melotouch Comp",      // 164
        "Bellsan",             // 165
        "Long Mono Bass",      // 166
        "Prof Bass",           // 167
        "Ring Sync",           // 168
        "Jupiter Brass",       // 169
        "Pad w/ Reso Waveseq", // 170
        "General Reso",        // 171
        "Generic Lead",        // 172
        "A Day At The Opera",  // 173
        "Reso Sweep",          // 174
        "Reso Stick",          // 175
        "Overdrive Lead 3",    // 176
        "Buzzbait",            // 177
        "Pressure Pad",        // 178
        "Notre Dame",          // 179
        "Pop Synth Bass",      // 180
        "Solus 1",             // 181
        "Velo String",         // 182
        "Double Tongue Brass", // 183
        "Big Mushy Poly",      // 184
        "Sweep'n Shake",       // 185
        "Overdrive Solo 2",    // 186
        "Memory Poly 1",       // 187
        "Organy",              // 188
        "Swept Maze",          // 189
        "Perc Bass",           // 190
        "Pluck Bell",          // 191
        "Band Pass Sweep",     // 192
        "Electric Guitar",     // 193
        "Big Movement",        // 194
        "Band Pass Strings",   // 195
        "Rezo Sitar",          // 196
        "Porta Lead",          // 197
        "Overdrive Lead 1",    // 198
        "Syn Marimba",         // 199
        "Flap Bass",           // 200
        "Mid Strings",         // 201
        "DGX Solo Brass",      // 202
        "Ana Godda Da Vida",   // 203
        "High Strings",        // 204
        "Memory Bass",         // 205
        "Big Digibass",        // 206
        "Cathedral Strings",   // 207
        "OB Bass 2",           // 208
        "Prophet Clav",        // 209
        "Dark Brass",          // 210
        "Reso Waveseq",        // 211
        "Chopper Mod",         // 212
        "Anthensome",          // 213
        "Chime Pad",           // 214
        "Christal Cathedral",  // 215
        "OB Brass 1",          // 216
        "Ana Pluck",           // 217
        "Big Brass",           // 218
        "Slow Sweep Pad",      // 219
        "Mystic Bells",        // 220
        "Use Me Up",           // 221
        "Flapper",             // 222
        "Simple Strings",      // 223
        "Rubber Bass",         // 224
        "Porta Solo",          // 225
        "Cars Sync",           // 226
        "Poly Bass",           // 227
        "Poly Rez",            // 228
        "Moog Sweep Bass",     // 229
        "Muted Guitar",        // 230
        "Sync Guitar",         // 231
        "Slow Sweep Brass",    // 232
        "Fly By",              // 233
        "Profit Poly 1",       // 234
        "Profit Poly 2",       // 235
        "Poly Cat",            // 236
        "Perc Polysynth",      // 237
        "Prophet Brass",       // 238
        "Clav a Synth",        // 239
        "Wood Bass",           // 240
        "Choir Sweeps",        // 241
        "Reso Pain",           // 242
        "Reso Clav",           // 243
        "Thin Clav",           // 244
        "Synth Clav",          // 245
        "Velo Synth Bass",     // 246
        "Dark Pad",            // 247
        "Slow Lead",           // 248
        "Haunted Church",      // 249
        "Spalt Bass",          // 250
        "Elementary",          // 251
        "Fader Bass",          // 252
        "Lite Strings",        // 253
        "Buzzbait 2",          // 254
        "Falling Down",        // 255
    };
    return names;
}

// The Bass II's ROM patch names, in the same layout as the Synth list. Some names occur in both
// lists, and the device index alone decides which list applies.
const std::array<std::string, 192> &Bass2RomNames() {
    // Names are kept character for character as listed, including non-ASCII quote marks, so a
    // search by name must use the same characters.
    static const std::array<std::string, 192> names{
        "AcBass1",                   // 64
        "AcBass2",                   // 65
        "AcBass3",                   // 66
        "FatAc3",                    // 67
        "FatAc2",                    // 68
        "Acousti-Melt",              // 69
        "Upright",                   // 70
        "Heavy Acoustic",            // 71
        "L-Acoustic",                // 72
        "Electro-Ahh-coustic",       // 73
        "FretlessAcBass",            // 74
        "Fretless3",                 // 75
        "Don‘t Frett",               // 76
        "ThunkBass",                 // 77
        "FatFretless1",              // 78
        "DualBassChorus",            // 79
        "ChorusedFretless1",         // 80
        "ChorusRoundFretless",       // 81
        "ChorusedFretless2",         // 82
        "FretlessPop",               // 83
        "Dark Fretless",             // 84
        "BrightPBass/Harmonics",     // 85
        "Pbass/Harmonics",           // 86
        "PBass1",                    // 87
        "MellowPick",                // 88
        "Tremolo Bass",              // 89
        "NewStrings",                // 90
        "PBass1Slap",                // 91
        "Mystery PBass",             // 92
        "PBass1 Dark",               // 93
        "PBass Mids",                // 94
        "FingBass",                  // 95
        "ToughFinger",               // 96
        "Ripper Mellow",             // 97
        "Bright Round",              // 98
        "SlapARound",                // 99
        "FatSlap",                   // 100
        "RoundF/Harmonics",          // 101
        "PickedRoundF",              // 102
        "ThinPicked",                // 103
        "DarkPickBass",              // 104
        "Tipper Bass",               // 105
        "Tic Bass",                  // 106
        "PickBassSlap",              // 107
        "Pick Fretless Thin",        // 108
        "Pick Fretless",             // 109
        "FretlessOverpluck",         // 110
        "Deep Mute Pick",            // 111
        "Fat MMMute",                // 112
        "MuteSwitch",                // 113
        "WhlChorusHofBass",          // 114
        "FatHofBass",                // 115
        "Fat Hofbas",                // 116
        "Spectre",                   // 117
        "SpectrePlec",               // 118
        "FatSpectre",                // 119
        "Full Spectre",              // 120
        "Chorused Spectre",          // 121
        "60‘s Bass",                 // 122
        "Popov1",                    // 123
        "VocalSlap",                 // 124
        "MellowSlap",                // 125
        "Overtone Bass",             // 126
        "Sticky Ricky",              // 127
        "Syn-Wound Bass",            // 128
        "FenderAcoustic",            // 129
        "Steinish Burg",             // 130
        "VelSlap2",                  // 131
        "SlapBass",                  // 132
        "Combo Slap",                // 133
        "BrightPop",                 // 134
        "DynaPop2",                  // 135
        "PBass2Pop",                 // 136
        "VelPop2",                   // 137
        "PBass Switch",              // 138
        "FenderPick",                // 139
        "Wirey",                     // 140
        "FingerPicked",              // 141
        "Whacked",                   // 142
        "WhlMixOctaves",             // 143
        "Fretless->Acoustic",        // 144
        "Fretless->Picked",          // 145
        "RoundF->PBass2",            // 146
        "Popov1->SlapBas",           // 147
        "SynFret #2",                // 148
        "FretlessAnalog",            // 149
        "Hybrid 2",                  // 150
        "Zynky Bass",                // 151
        "Simply Wet",                // 152
        "Dubb Bass",                 // 153
        "Anna‘s Log Bass",           // 154
        "Anabrite Bass",             // 155
        "Lowness Bass",              // 156
        "MeloGrunge Bass",           // 157
        "Releaser Bass",             // 158
        "Filthy Bass",               // 159
        "Thuck Bass",                // 160
        "Bippow Bass",               // 161
        "Short Filter",              // 162
        "Sharp Mess",                // 163
        "Shorty Bass",               // 164
        "Squarely Bass",             // 165
        "Pulse N‘Short",             // 166
        "Piercer",                   // 167
        "Wave Bass",                 // 168
        "Beoww Down",                // 169
        "Prophetic Bass",            // 170
        "Slipper Bass",              // 171
        "Trackin‘ Bass",             // 172
        "Micro Bass",                // 173
        "Flimsey Bass",              // 174
        "Anabow Bass",               // 175
        "Filter Rez1",               // 176
        "Acid Bass",                 // 177
        "Filter Rez2",               // 178
        "Synthoid Bass",             // 179
        "Macro Sweep",               // 180
        "Krasher One",               // 181
        "Krasher Two",               // 182
        "Sampled Hold",              // 183
        "Housey-Org Bass",           // 184
        "Sweep Pea Bass",            // 185
        "Closed Rezz Bass",          // 186
        "Filter String Bass",        // 187
        "Weowzy Bass",               // 188
        "Semi-Wound",                // 189
        "Useless",                   // 190
        "Trance-like",               // 191
        "Neu Bass",                  // 192
        "Synthetic Bass #1",         // 193
        "SynFret #1",                // 194
        "SynSlap #2",                // 195
        "Anatouch Bass",             // 196
        "Klassic Bass",              // 197
        "House",                     // 198
        "Weezy Bass",                // 199
        "Hydro Bass",                // 200
        "Synthi 5th Bass",           // 201
        "Thin Kerr Bass",            // 202
        "Low & Short Bass",          // 203
        "Notch Phase Bass",          // 204
        "Saw Rezz Bass",             // 205
        "Brite Saw",                 // 206
        "Lip Bass",                  // 207
        "Pitter Bass",               // 208
        "Semi House Bass",           // 209
        "Synthetic Bass #2",         // 210
        "Shell Sweep Bass",          // 211
        "Soft Bewo Bass",            // 212
        "Jungle",                    // 213
        "Square Med. Bass",          // 214
        "With Slap",                 // 215
        "Aftertouch Bass",           // 216
        "Tawow Bass",                // 217
        "RezPress Bass",             // 218
        "Typical Bass",              // 219
        "Silent String Bass",        // 220
        "Fuller Bass",               // 221
        "Seq. Bass",                 // 222
        "Sorta-sink Bass",           // 223
        "Piker",                     // 224
        "Analog",                    // 225
        "Duo-syn Bass",              // 226
        "Weep Bass",                 // 227
        "Big Log Bass",              // 228
        "Whittel Bass",              // 229
        "Full Sync Bass",            // 230
        "Acid Combo",                // 231
        "Velo Bass",                 // 232
        "50% Bass",                  // 233
        "Macro",                     // 234
        "Cheery Ohs",                // 235
        "Deep Perculator",           // 236
        "Buzz Bone",                 // 237
        "Achorus",                   // 238
        "Sun Drop",                  // 239
        "Filter Close",              // 240
        "Movie Bass 1",              // 241
        "Movie Bass 2",              // 242
        "Slow Movie",                // 243
        "AstronautF",                // 244
        "Martian Chronicle",         // 245
        "Lucky Charm",               // 246
        "Fuzz Lead",                 // 247
        "High Bass",                 // 248
        "Skinny",                    // 249
        "Poly Strings",              // 250
        "Touch Syncer",              // 251
        "General Reso",              // 252
        "Big Mushy Poly",            // 253
        "Band Pass Sweep",           // 254
        "OK, so it‘s not a bass...", // 255
    };
    return names;
}
// Lookups return const references, so a miss needs an empty string that outlives the call; a
// returned temporary would dangle.
const std::string &Empty() {
    static const std::string empty;
    return empty;
}

// Bounds-checked read shared by every list here: index -1 or N gives Empty(), and index N - 1
// gives the last name.
template <size_t N> const std::string &Lookup(const std::array<std::string, N> &list, int index) {
    // A miss gives the empty string, which NameOrNumber in the label code replaces with the
    // value's number.
    if (index < 0 || static_cast<size_t>(index) >= N)
        return Empty();
    // A reference into the static list, valid for the life of the program, so callers can keep it
    // without copying.
    return list[static_cast<size_t>(index)];
}

} // namespace

// The count matches WaveName: 124 for device 0, 78 for device 1, and 0 for any other index, where
// WaveName also finds no name.
int WaveNameCount(int deviceIndex) {
    switch (deviceIndex) {
    case 0:
        return static_cast<int>(SynthWaveNames().size());
    case 1:
        return static_cast<int>(Bass2WaveNames().size());
    default:
        // With no device chosen, a loop up to this count runs no times.
        return 0;
    }
}

// Picks the list by device, then bounds-checks the wave: WaveName(0, 100) is Turbo1, but
// WaveName(1, 100) is empty because the Bass II list ends at 77.
const std::string &WaveName(int deviceIndex, int wave) {
    switch (deviceIndex) {
    case 0:
        return Lookup(SynthWaveNames(), wave);
    case 1:
        return Lookup(Bass2WaveNames(), wave);
    default:
        // An unknown device gets no name for any wave, the same as a wave past the end of a list.
        return Empty();
    }
}

// 14, one more than the highest range value.
int PitchModRangeCount() {
    return static_cast<int>(PitchModRanges().size());
}
// Example: 12 gives "1 octave", and 14 gives the empty string.
const std::string &PitchModRangeName(int value) {
    return Lookup(PitchModRanges(), value);
}

// 16, covering every four-bit source value.
int ModSourceCount() {
    return static_cast<int>(ModSources().size());
}
// Callers of whole-value rows can pass 16 or more and get the empty string; masked values always
// find a name.
const std::string &ModSourceName(int value) {
    return Lookup(ModSources(), value);
}

// 4, the types 0-3.
int FilterTypeCount() {
    return static_cast<int>(FilterTypes().size());
}
// Example: 3 gives "High Pass", and 4 gives the empty string.
const std::string &FilterTypeName(int value) {
    return Lookup(FilterTypes(), value);
}

// 5, the shapes 0-4.
int LfoShapeCount() {
    return static_cast<int>(LfoShapes().size());
}
// Example: 4 gives "Random", and 5 gives the empty string.
const std::string &LfoShapeName(int value) {
    return Lookup(LfoShapes(), value);
}

// 5, the program types 0-4.
int ProgramTypeCount() {
    return static_cast<int>(ProgramTypes().size());
}
// Example: 2 names the layered type; any value outside 0-4 gives the empty string.
const std::string &ProgramTypeName(int value) {
    return Lookup(ProgramTypes(), value);
}

// 274, one per row 0-273; it does not count the Mod Source 2 hints.
int ParameterHintCount() {
    return static_cast<int>(ParameterHints().size());
}
// Takes a row, not a parameter number: 330 and up get the empty string, and their hints come from
// ModSource2Hint with the offset.
const std::string &ParameterHint(int row) {
    return Lookup(ParameterHints(), row);
}

// 14, the Mod Source 2 offsets 0-13.
int ModSource2HintCount() {
    return static_cast<int>(ModSource2Hints().size());
}
// Takes an offset 0-13, so a caller holding a parameter number must first subtract the first Mod
// Source 2 number.
const std::string &ModSource2Hint(int row) {
    return Lookup(ModSource2Hints(), row);
}

// A count of names, 192 for either device and 0 otherwise, not the highest patch number; the first
// patch is kFirstRomPatch.
int RomPatchNameCount(int deviceIndex) {
    switch (deviceIndex) {
    case 0:
        return static_cast<int>(SynthRomNames().size());
    case 1:
        return static_cast<int>(Bass2RomNames().size());
    default:
        return 0;
    }
}

// Takes a patch number, not an index. Example: patch 70 reads index 6, which is Acid Bass on the
// Synth and Upright on the Bass II.
const std::string &RomPatchName(int deviceIndex, int patch) {
    // Patch numbers are range-checked before the device is looked at, so an out-of-range patch
    // gets no name on any device; Lookup then checks the index against the list.
    if (patch < kFirstRomPatch || patch > kLastRomPatch)
        return Empty();
    switch (deviceIndex) {
    case 0:
        // Subtracting turns the patch number into the list index the two ROM lists share.
        return Lookup(SynthRomNames(), patch - kFirstRomPatch);
    case 1:
        return Lookup(Bass2RomNames(), patch - kFirstRomPatch);
    default:
        return Empty();
    }
}

} // namespace tw
