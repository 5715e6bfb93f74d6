#include "ml/models/ProteinMatrixModel.h"

#include <cctype>
#include <cmath>
#include <cstring>
#include <istream>
#include <ostream>

#include "core/BinaryStream.h"
#include "core/KestErrors.h"
#include "ml/models/ModelInfo.h"

namespace kest {

namespace {
constexpr const char* kAminoOrder = "ARNDCQEGHILKMFPSTWYV";

// Exchangeabilities as published, lower triangles in the order A R N D C Q E G H I L K M F P S T W Y V
// (made by tests/data/mlmodels/make_protein_tables.py from Debian's paml data files and R phangorn).
// Dayhoff.
constexpr Extended kDayhoffTable[190] = {
    27,  98,  32,  120, 0,   905, 36,  23, 0,   0,   89,  246, 103, 134, 0,   198, 1,   148, 1153,
    0,   716, 240, 9,   139, 125, 11,  28, 81,  23,  240, 535, 86,  28,  606, 43,  10,  65,  64,
    77,  24,  44,  18,  61,  0,   7,   41, 15,  34,  0,   0,   73,  11,  7,   44,  257, 26,  464,
    318, 71,  0,   153, 83,  27,  26,  46, 18,  72,  90,  1,   0,   0,   114, 30,  17,  0,   336,
    527, 243, 18,  14,  14,  0,   0,   0,  0,   15,  48,  196, 157, 0,   92,  250, 103, 42,  13,
    19,  153, 51,  34,  94,  12,  32,  33, 17,  11,  409, 154, 495, 95,  161, 56,  79,  234, 35,
    24,  17,  96,  62,  46,  245, 371, 26, 229, 66,  16,  53,  34,  30,  22,  192, 33,  136, 104,
    13,  78,  550, 0,   201, 23,  0,   0,  0,   0,   0,   27,  0,   46,  0,   0,   76,  0,   75,
    0,   24,  8,   95,  0,   96,  0,   22, 0,   127, 37,  28,  13,  0,   698, 0,   34,  42,  61,
    208, 24,  15,  18,  49,  35,  37,  54, 44,  889, 175, 10,  258, 12,  48,  30,  157, 0,   28,
};
// JTT.
constexpr Extended kJTTTable[190] = {
    58,  54, 45,  81,  16,  528, 56, 113, 34,  10,  57,  310, 86,  49,  9,  105, 29,  58,  767, 5,   323, 179,
    137, 81, 130, 59,  26,  119, 27, 328, 391, 112, 69,  597, 26,  23,  36, 22,  47,  11,  17,  9,   12,  6,
    16,  30, 38,  12,  7,   23,  72, 9,   6,   56,  229, 35,  646, 263, 26, 7,   292, 181, 27,  45,  21,  14,
    54,  44, 30,  15,  31,  43,  18, 14,  33,  479, 388, 65,  15,  5,   10, 4,   78,  4,   5,   5,   40,  89,
    248, 4,  43,  194, 74,  15,  15, 14,  164, 18,  24,  115, 10,  102, 21, 16,  17,  378, 101, 503, 59,  223,
    53,  30, 201, 73,  40,  59,  47, 29,  92,  285, 475, 64,  232, 38,  42, 51,  32,  33,  46,  245, 25,  103,
    226, 12, 118, 477, 9,   126, 8,  4,   115, 18,  10,  55,  8,   9,   52, 10,  24,  53,  6,   35,  12,  11,
    20,  70, 46,  209, 24,  7,   8,  573, 32,  24,  8,   18,  536, 10,  63, 21,  71,  298, 17,  16,  31,  62,
    20,  45, 47,  11,  961, 180, 14, 323, 62,  23,  38,  112, 25,  16,
};
// mtREV24.
constexpr Extended kmtREV24Table[190] = {
    23.18,  26.95,  13.24,  17.67,  1.90,   794.38, 59.93,  103.33, 58.94,  1.90,   1.90,   220.99,  173.56,
    55.28,  75.24,  9.77,   1.90,   63.05,  583.55, 1.90,   313.56, 120.71, 23.03,  53.30,  56.77,   30.71,
    6.75,   28.28,  13.90,  165.23, 496.13, 113.99, 141.49, 582.40, 49.12,  1.90,   96.49,  1.90,    27.10,
    4.34,   62.73,  8.34,   3.31,   5.98,   12.26,  25.46,  15.58,  15.16,  1.90,   25.65,  39.70,   1.90,
    2.41,   11.49,  329.09, 8.36,   141.40, 608.70, 2.31,   1.90,   465.58, 313.86, 22.73,  127.67,  19.57,
    14.88,  141.88, 1.90,   65.41,  1.90,   6.18,   47.37,  1.90,   1.90,   11.97,  517.98, 537.53,  91.37,
    6.37,   4.69,   15.20,  4.98,   70.80,  19.11,  2.67,   1.90,   48.16,  84.67,  216.06, 6.44,    90.82,
    54.31,  23.64,  73.31,  13.43,  31.26,  137.29, 12.83,  1.90,   60.97,  20.63,  40.10,  50.10,   18.84,
    17.31,  387.86, 6.04,   494.39, 69.02,  277.05, 54.11,  54.71,  125.93, 77.46,  47.70,  73.61,   105.79,
    111.16, 64.29,  169.90, 480.72, 2.08,   238.46, 28.01,  179.97, 94.93,  14.82,  11.17,  44.78,   368.43,
    126.40, 136.33, 528.17, 33.85,  128.22, 597.21, 1.90,   21.95,  10.68,  19.86,  33.60,  1.90,    1.90,
    10.92,  7.08,   1.90,   32.44,  24.00,  21.71,  7.84,   4.21,   38.58,  9.99,   6.48,   1.90,    191.36,
    21.21,  254.77, 38.82,  13.12,  3.21,   670.14, 25.01,  44.15,  51.17,  39.96,  465.58, 16.21,   64.92,
    38.73,  26.25,  195.06, 7.64,   1.90,   1.90,   1.90,   19.00,  21.14,  2.53,   1.90,   1222.94, 91.67,
    1.90,   387.54, 6.35,   8.23,   1.90,   204.54, 5.37,   1.90,
};
// cpREV.
constexpr Extended kcpREVTable[190] = {
    105,  227,  357,  175,  43,   4435, 669,  823,  538, 10,   157, 1745, 768,  400,  10,   499,  152,  1055,
    3691, 10,   3122, 665,  243,  653,  431,  303,  133, 379,  66,  715,  1405, 331,  441,  1269, 162,  19,
    145,  136,  168,  10,   280,  92,   148,  40,   29,  197,  203, 113,  10,   396,  286,  82,   20,   66,
    1745, 236,  4482, 2430, 412,  48,   3313, 2629, 263, 305,  345, 218,  185,  125,  61,   47,   159,  202,
    113,  21,   10,   1772, 1351, 193,  68,   53,   97,  22,   726, 10,   145,  25,   127,  454,  1268, 72,
    327,  490,  87,   173,  170,  285,  323,  185,  28,  152,  117, 219,  302,  100,  43,   2440, 385,  2085,
    590,  2331, 396,  568,  691,  303,  216,  516,  868, 93,   487, 1202, 1340, 314,  1393, 266,  576,  241,
    369,  92,   32,   1040, 156,  918,  645,  148,  260, 2151, 14,  230,  40,   18,   435,  53,   63,   82,
    69,   42,   159,  10,   86,   468,  49,   73,   29,  56,   323, 754,  281,  1466, 391,  142,  10,   1971,
    89,   189,  247,  215,  2370, 97,   522,  71,   346, 968,  92,  83,   75,   592,  54,   200,  91,   25,
    4797, 865,  249,  475,  317,  122,  167,  760,  10,  119,
};
// rtREV.
constexpr Extended krtREVTable[190] = {
    34,  51,  35,  10,  30,  384, 439, 92, 128, 1,    32,  221, 236, 78,  70,   81,  10,  79,  542,
    1,   372, 135, 41,  94,  61,  48,  18, 70,  30,   90,  320, 91,  124, 387,  34,  68,  1,   24,
    35,  1,   104, 33,  1,   1,   34,  45, 18,  15,   5,   110, 54,  21,  3,    51,  385, 38,  593,
    123, 20,  16,  309, 141, 30,  76,  34, 23,  235,  57,  1,   1,   156, 158,  1,   37,  116, 375,
    581, 134, 1,   7,   49,  1,   70,  1,  1,   7,    141, 64,  179, 14,  247,  97,  24,  33,  55,
    1,   68,  52,  17,  44,  10,  22,  43, 1,   11,   460, 102, 294, 136, 75,   225, 95,  152, 183,
    4,   24,  77,  1,   20,  134, 258, 64, 148, 55,   117, 146, 82,  7,   49,   72,  25,  110, 131,
    69,  62,  671, 5,   13,  16,  1,   55, 10,  17,   23,  48,  39,  47,  6,    111, 182, 9,   14,
    1,   55,  47,  28,  1,   131, 45,  1,  21,  307,  26,  64,  1,   74,  1017, 14,  31,  34,  176,
    197, 29,  21,  6,   295, 36,  35,  3,  1,   1048, 112, 19,  236, 92,  25,   39,  196, 26,  59,
};
// WAG.
constexpr Extended kWAGTable[190] = {
    0.551571,  0.509848,  0.635346,  0.738998,  0.147304,  5.429420, 1.027040, 0.528191, 0.265256,  0.0302949,
    0.908598,  3.035500,  1.543640,  0.616783,  0.0988179, 1.582850, 0.439157, 0.947198, 6.174160,  0.021352,
    5.469470,  1.416720,  0.584665,  1.125560,  0.865584,  0.306674, 0.330052, 0.567717, 0.316954,  2.137150,
    3.956290,  0.930676,  0.248972,  4.294110,  0.570025,  0.249410, 0.193335, 0.186979, 0.554236,  0.039437,
    0.170135,  0.113917,  0.127395,  0.0304501, 0.138190,  0.397915, 0.497671, 0.131528, 0.0848047, 0.384287,
    0.869489,  0.154263,  0.0613037, 0.499462,  3.170970,  0.906265, 5.351420, 3.012010, 0.479855,  0.0740339,
    3.894900,  2.584430,  0.373558,  0.890432,  0.323832,  0.257555, 0.893496, 0.683162, 0.198221,  0.103754,
    0.390482,  1.545260,  0.315124,  0.174100,  0.404141,  4.257460, 4.854020, 0.934276, 0.210494,  0.102711,
    0.0961621, 0.0467304, 0.398020,  0.0999208, 0.0811339, 0.049931, 0.679371, 1.059470, 2.115170,  0.088836,
    1.190630,  1.438550,  0.679489,  0.195081,  0.423984,  0.109404, 0.933372, 0.682355, 0.243570,  0.696198,
    0.0999288, 0.415844,  0.556896,  0.171329,  0.161444,  3.370790, 1.224190, 3.974230, 1.071760,  1.407660,
    1.028870,  0.704939,  1.341820,  0.740169,  0.319440,  0.344739, 0.967130, 0.493905, 0.545931,  1.613280,
    2.121110,  0.554413,  2.030060,  0.374866,  0.512984,  0.857928, 0.822765, 0.225833, 0.473307,  1.458160,
    0.326622,  1.386980,  1.516120,  0.171903,  0.795384,  4.378020, 0.113133, 1.163920, 0.0719167, 0.129767,
    0.717070,  0.215737,  0.156557,  0.336983,  0.262569,  0.212483, 0.665309, 0.137505, 0.515706,  1.529640,
    0.139405,  0.523742,  0.110864,  0.240735,  0.381533,  1.086000, 0.325711, 0.543833, 0.227710,  0.196303,
    0.103604,  3.873440,  0.420170,  0.398618,  0.133264,  0.428437, 6.454280, 0.216046, 0.786993,  0.291148,
    2.485390,  2.006010,  0.251849,  0.196246,  0.152335,  1.002140, 0.301281, 0.588731, 0.187247,  0.118358,
    7.821300,  1.800340,  0.305434,  2.058450,  0.649892,  0.314887, 0.232739, 1.388230, 0.365369,  0.314730,
};
// LG.
constexpr Extended kLGTable[190] = {
    0.425093,  0.276818, 0.751878, 0.395144, 0.123954, 5.076149, 2.489084, 0.534551, 0.528768, 0.062556,
    0.969894,  2.807908, 1.695752, 0.523386, 0.084808, 1.038545, 0.363970, 0.541712, 5.243870, 0.003499,
    4.128591,  2.066040, 0.390192, 1.437645, 0.844926, 0.569265, 0.267959, 0.348847, 0.358858, 2.426601,
    4.509238,  0.927114, 0.640543, 4.813505, 0.423881, 0.311484, 0.149830, 0.126991, 0.191503, 0.010690,
    0.320627,  0.072854, 0.044265, 0.008705, 0.108882, 0.395337, 0.301848, 0.068427, 0.015076, 0.594007,
    0.582457,  0.069673, 0.044261, 0.366317, 4.145067, 0.536518, 6.326067, 2.145078, 0.282959, 0.013266,
    3.234294,  1.807177, 0.296636, 0.697264, 0.159069, 0.137500, 1.124035, 0.484133, 0.371004, 0.025548,
    0.893680,  1.672569, 0.173735, 0.139538, 0.442472, 4.273607, 6.312358, 0.656604, 0.253701, 0.052722,
    0.089525,  0.017416, 1.105251, 0.035855, 0.018811, 0.089586, 0.682139, 1.112727, 2.592692, 0.023918,
    1.798853,  1.177651, 0.332533, 0.161787, 0.394456, 0.075382, 0.624294, 0.419409, 0.196961, 0.508851,
    0.078281,  0.249060, 0.390322, 0.099849, 0.094464, 4.727182, 0.858151, 4.008358, 1.240275, 2.784478,
    1.223828,  0.611973, 1.739990, 0.990012, 0.064105, 0.182287, 0.748683, 0.346960, 0.361819, 1.338132,
    2.139501,  0.578987, 2.000679, 0.425860, 1.143480, 1.080136, 0.604545, 0.129836, 0.584262, 1.033739,
    0.302936,  1.136863, 2.020366, 0.165001, 0.571468, 6.472279, 0.180717, 0.593607, 0.045376, 0.029890,
    0.670128,  0.236199, 0.077852, 0.268491, 0.597054, 0.111660, 0.619632, 0.049906, 0.696175, 2.457121,
    0.095131,  0.248862, 0.140825, 0.218959, 0.314440, 0.612025, 0.135107, 1.165532, 0.257336, 0.120037,
    0.054679,  5.306834, 0.232523, 0.299648, 0.131932, 0.481306, 7.803902, 0.089613, 0.400547, 0.245841,
    3.151815,  2.547870, 0.170887, 0.083688, 0.037967, 1.959291, 0.210332, 0.245034, 0.076701, 0.119013,
    10.649107, 1.702745, 0.185202, 1.898718, 0.654683, 0.296501, 0.098369, 2.188158, 0.189510, 0.249313,
};

// Published frequencies: Dayhoff to four decimals, JTT, mtREV24 (three decimals), cpREV and rtREV (four
// decimals), WAG and LG as published.
constexpr Extended kDayhoffFreq[20] = {0.0871, 0.0409, 0.0404, 0.0469, 0.0335, 0.0383, 0.0495,
                                       0.0886, 0.0336, 0.0369, 0.0854, 0.0805, 0.0148, 0.0398,
                                       0.0507, 0.0696, 0.0585, 0.0105, 0.0299, 0.0647};
constexpr Extended kJTTFreq[20] = {0.0769, 0.0511, 0.0425, 0.0513, 0.0203, 0.0411, 0.0618,
                                   0.0747, 0.0230, 0.0526, 0.0911, 0.0595, 0.0234, 0.0405,
                                   0.0505, 0.0682, 0.0585, 0.0143, 0.0323, 0.0664};
constexpr Extended kmtREV24Freq[20] = {0.072, 0.019, 0.039, 0.019, 0.006, 0.025, 0.024, 0.056, 0.028, 0.087,
                                       0.168, 0.023, 0.053, 0.060, 0.055, 0.072, 0.088, 0.029, 0.033, 0.044};
constexpr Extended kcpREVFreq[20] = {0.0755, 0.0621, 0.0410, 0.0371, 0.0091, 0.0382, 0.0495,
                                     0.0838, 0.0246, 0.0806, 0.1011, 0.0504, 0.0220, 0.0506,
                                     0.0431, 0.0622, 0.0543, 0.0181, 0.0307, 0.0660};
constexpr Extended krtREVFreq[20] = {0.0646, 0.0453, 0.0376, 0.0422, 0.0114, 0.0606, 0.0607,
                                     0.0639, 0.0273, 0.0679, 0.1018, 0.0751, 0.0150, 0.0287,
                                     0.0681, 0.0488, 0.0622, 0.0251, 0.0318, 0.0619};
constexpr Extended kWAGFreq[20] = {0.0866279, 0.043972,  0.0390894, 0.0570451, 0.0193078,
                                   0.0367281, 0.0580589, 0.0832518, 0.0244313, 0.048466,
                                   0.086209,  0.0620286, 0.0195027, 0.0384319, 0.0457631,
                                   0.0695179, 0.0610127, 0.0143859, 0.0352742, 0.0708956};
constexpr Extended kLGFreq[20] = {0.079066, 0.055941, 0.041977, 0.053052, 0.012937, 0.040767, 0.071586,
                                  0.057337, 0.022355, 0.062157, 0.099081, 0.064600, 0.022951, 0.042302,
                                  0.044040, 0.061197, 0.053287, 0.012066, 0.034155, 0.069147};
constexpr Extended kPoissonFreq[20] = {0.05, 0.05, 0.05, 0.05, 0.05, 0.05, 0.05, 0.05, 0.05, 0.05,
                                       0.05, 0.05, 0.05, 0.05, 0.05, 0.05, 0.05, 0.05, 0.05, 0.05};

Extended Lower(const Extended* t, int i, int j) {
  if (!t) return 1.0;
  if (i < j) std::swap(i, j);
  return t[i * (i - 1) / 2 + j];
}

int AminoIndex(char c) {
  const char u = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  const char* at = u ? std::strchr(kAminoOrder, u) : nullptr;
  return at ? static_cast<int>(at - kAminoOrder) : -1;
}
}  // namespace

TProteinMatrixModel::TProteinMatrixModel(bool UseInvar_, Extended Gamma_, bool UseFreq_, int32_t NoOfRates_)
    : TGammaRateVariationModel(UseInvar_, Gamma_, NoOfRates_), UseFreq(UseFreq_) {
  NoOfStates = 20;
  SeqDataType = 1;
  Freq.assign(20, 0.05);
  EigenValues.assign(20, 0);
  EigenVectors.Resize(20);
  InvEigenVectors.Resize(20);
}

void TProteinMatrixModel::StartWith(const Extended* Freqs) {
  Extended sum = 0;
  for (int i = 0; i < 20; ++i) sum += Freqs[i];
  // Published frequencies rounded to a few decimals need not sum to 1; the rate matrix and the
  // likelihood treat them as proportions.
  for (int i = 0; i < 20; ++i) ModelFreq[static_cast<size_t>(i)] = Freqs[i] / sum;
  UseModelFreqs();
  ComputeEigen();
}

void TProteinMatrixModel::UseModelFreqs() {
  Freq.assign(ModelFreq.begin(), ModelFreq.end());
}

void TProteinMatrixModel::FillRateMatrix(TExtMatrix& M, const Extended* t) const {
  if (M.Size() != 20) M.Resize(20);
  Extended S = 0;
  for (int i = 0; i < 20; ++i)
    for (int j = 0; j < 20; ++j)
      if (i != j) S += Freq[static_cast<size_t>(i)] * Freq[static_cast<size_t>(j)] * Lower(t, i, j);
  for (int i = 0; i < 20; ++i) {
    Extended row = 0;
    for (int j = 0; j < 20; ++j) {
      if (i == j) continue;
      M[i][j] = Lower(t, i, j) * Freq[static_cast<size_t>(j)] / S;
      row += M[i][j];
    }
    M[i][i] = -row;
  }
}

void TProteinMatrixModel::ComputeEigen() {
  TExtMatrix Q(20);
  GetRateMatrix(Q);
  EigenDecomposeReal(Q, 20, EigenValues, EigenVectors, InvEigenVectors);
}

void TProteinMatrixModel::SetFreqs(const Extended* Values) {
  Freq.assign(Values, Values + 20);
  ComputeEigen();
}

template <class TExp>
void TProteinMatrixModel::FillProbOfChange(TExtMatrix& P, Extended d, TExp E) const {
  // Scratch of its own: the matrices of many branches are computed at once on the likelihood pool.
  Extended exps[20], work[20][20];
  for (int k = 0; k < 20; ++k) exps[k] = E(d * EigenValues[static_cast<size_t>(k)]);
  for (int i = 0; i < 20; ++i)
    for (int k = 0; k < 20; ++k) work[i][k] = EigenVectors[i][k] * exps[k];
  for (int i = 0; i < 20; ++i) {
    // A row's twenty sums run side by side, each over k in order: the same sums as one at a time, without
    // waiting on each addition.
    Extended sum[20] = {};
    for (int k = 0; k < 20; ++k) {
      const Extended w = work[i][k];
      const Extended* inv = InvEigenVectors[k];
      for (int j = 0; j < 20; ++j) sum[j] += w * inv[j];
    }
    Extended rest = 1;
    for (int j = 0; j < 20; ++j) {
      if (j == i) continue;
      const Extended p = sum[j] < 0 ? 0 : sum[j];
      P[i][j] = p;
      rest -= p;
    }
    P[i][i] = rest;
  }
}

void TProteinMatrixModel::ComputeProbOfChange(TExtMatrix& P, Extended d) {
  FillProbOfChange(P, d, [](Extended x) { return std::exp(x); });
}

void TProteinMatrixModel::ComputeProbOfChangeWithGamma(TExtMatrix& P, Extended d) {
  const Extended a = Gamma;
  FillProbOfChange(P, d, [a](Extended x) { return std::exp(-a * std::log(1 - x / a)); });
}

bool TProteinMatrixModel::GetEigenSystem(TEigenSystem& E) const {
  E.S = 20;
  E.Lambda.assign(EigenValues.begin(), EigenValues.end());
  E.V.resize(400);
  E.VInv.resize(400);
  for (int i = 0; i < 20; ++i)
    for (int k = 0; k < 20; ++k) {
      E.V[static_cast<size_t>(i * 20 + k)] = EigenVectors[i][k];
      E.VInv[static_cast<size_t>(i * 20 + k)] = InvEigenVectors[i][k];
    }
  return E.Lambda.size() == 20;
}

void TProteinMatrixModel::Assign(const TGammaRateVariationModel& Source) {
  TGammaRateVariationModel::Assign(Source);
  const auto* p = dynamic_cast<const TProteinMatrixModel*>(&Source);
  if (!p) return;
  UseFreq = p->UseFreq;
  Freq = p->Freq;
  EigenValues = p->EigenValues;
  CopyExtMatrix(EigenVectors, p->EigenVectors, 0, 19);
  CopyExtMatrix(InvEigenVectors, p->InvEigenVectors, 0, 19);
  ComputeEigen();
}

void TProteinMatrixModel::InitParamsFromSeqs(const TStringList& Seqs) {
  TGammaRateVariationModel::InitParamsFromSeqs(Seqs);
  std::array<uint64_t, 20> count{};
  ForEachWeightedChar(Seqs, [&](char c, int32_t w) {
    const int a = AminoIndex(c);
    if (a >= 0) count[static_cast<size_t>(a)] += static_cast<uint64_t>(w);
  });
  uint64_t total = 0;
  for (uint64_t c : count) total += c;
  if (UseFreq && total > 0) {
    // The counts over every site of nonzero weight, divided by their own total, so that the frequencies are
    // proportions whatever the coverage cut-off.
    const Extended N = static_cast<Extended>(total);
    bool missing = false;
    for (int i = 0; i < 20; ++i) {
      const uint64_t c = count[static_cast<size_t>(i)];
      Freq[static_cast<size_t>(i)] = c > 0 ? static_cast<Extended>(c) / N : 1 / N;
      missing = missing || c == 0;
    }
    if (missing) {
      Extended sum = 0;
      for (Extended f : Freq) sum += f;
      for (Extended& f : Freq) f /= sum;
    }
  } else {
    UseModelFreqs();
  }
  ComputeEigen();
  ParamsReady = true;
}

void TProteinMatrixModel::GetInfo(TModelInfo* Info) {
  if (!Info) return;
  TGammaRateVariationModel::GetInfo(Info);
  if (UseFreq) {
    if (NoOfRates > 1 && UseInvar) {
      Info->ModelName = "+G+I+F";
      Info->FullName = " (+Gamma +Invar +Freq)";
    } else if (NoOfRates > 1) {
      Info->ModelName = "+G+F";
      Info->FullName = " (+Gamma +Freq)";
    } else if (UseInvar) {
      Info->ModelName = "+I+F";
      Info->FullName = " (+Invar +Freq)";
    } else {
      Info->ModelName = "+F";
      Info->FullName = " (+Freq)";
    }
  }
  Info->DataType = "Protein";
  Info->NoOfCountedStates = NoOfCountedStates;
  for (int i = 0; i < 20; ++i)
    Info->Freq[static_cast<size_t>(i)] = static_cast<double>(Freq[static_cast<size_t>(i)]);
  TExtMatrix M(20);
  GetRateMatrix(M);
  for (int i = 0; i < 20; ++i)
    for (int j = 0; j < 20; ++j)
      Info->Matrix[static_cast<size_t>(i)][static_cast<size_t>(j)] = static_cast<double>(M[i][j]);
  Info->ModelName = GetName() + Info->ModelName;
  Info->FullName = LongName() + Info->FullName;
}

std::string TProteinMatrixModel::GetFullName() const {
  std::string s = TGammaRateVariationModel::GetFullName();
  if (UseFreq) s += " +F";
  return s;
}

std::vector<TProteinMatrixModel::TSavedParam> TProteinMatrixModel::SavedParams() const {
  std::vector<TSavedParam> params{TSavedParam::OfBool(UseFreq)};
  for (Extended f : ModelFreq) params.push_back(TSavedParam::OfReal(f));
  return params;
}

bool TProteinMatrixModel::TakeSavedParams(const std::vector<TSavedParam>& params) {
  UseFreq = params[0].Int != 0;
  for (size_t i = 0; i < ModelFreq.size(); ++i) ModelFreq[i] = params[i + 1].Real;
  try {
    ComputeEigen();
  } catch (const EKestError&) {
    return false;
  }
  return true;
}

#define KEST_PROTEIN_MODEL_BODY(Class, Table, Freqs, Name, Long)                   \
  Class::Class(bool UseInvar_, Extended Gamma_, bool UseFreq_, int32_t NoOfRates_) \
      : TProteinMatrixModel(UseInvar_, Gamma_, UseFreq_, NoOfRates_) {             \
    StartWith(Freqs);                                                              \
  }                                                                                \
  void Class::GetRateMatrix(TExtMatrix& M) const {                                 \
    FillRateMatrix(M, Table);                                                      \
  }                                                                                \
  std::string Class::GetName() const {                                             \
    return Name;                                                                   \
  }                                                                                \
  std::string Class::LongName() const {                                            \
    return Long;                                                                   \
  }

KEST_PROTEIN_MODEL_BODY(TDayhoffModel, kDayhoffTable, kDayhoffFreq, "Dayhoff", "Dayhoff (1978) model")
KEST_PROTEIN_MODEL_BODY(TJTTModel, kJTTTable, kJTTFreq, "JTT", "Jones-Taylor-Thornton (1992) model")
KEST_PROTEIN_MODEL_BODY(TmtREV24Model, kmtREV24Table, kmtREV24Freq, "mtREV24",
                        "Adachi-Hasegawa (1996) protein-encoded mitochondrial DNA model")
KEST_PROTEIN_MODEL_BODY(TcpREVModel, kcpREVTable, kcpREVFreq, "cpREV",
                        "Adachi et al . (2000) protein-encoded chloroplast DNA model")
KEST_PROTEIN_MODEL_BODY(TrtREVModel, krtREVTable, krtREVFreq, "rtREV",
                        "Dimmic et al . (2002) reverse transcriptase model")
KEST_PROTEIN_MODEL_BODY(TWAGModel, kWAGTable, kWAGFreq, "WAG", "Whelan-Goldman (2001) WAG model")
KEST_PROTEIN_MODEL_BODY(TLGModel, kLGTable, kLGFreq, "LG", "Le-Gascuel (2008) LG model")
KEST_PROTEIN_MODEL_BODY(TPoissonModel, nullptr, kPoissonFreq, "Poisson", "Poisson model")

#undef KEST_PROTEIN_MODEL_BODY

}  // namespace kest
