// Time-zone names and conversions in a named zone through the TZ variable,
// all under the process-wide time lock. Reports found under the lock are
// made after it is released, because the log callback converts times too.
#include "foundation/timezone.h"

#include "foundation/debug.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>

// The index is a name's identity for callers of time_zones_get_name, so inserting or reordering
// entries would make an index mean another zone. A name too many fails to compile, while one too
// few would leave a null pointer at the end, so NUM_TIME_ZONES and the table change together. Some
// zones appear under two names, such as "US/Pacific" (3) and "America/Los_Angeles" (192).
static const char* const sTimeZoneNames[NUM_TIME_ZONES] = {
    /*   0 */ "US/Eastern",
    /*   1 */ "US/Central",
    /*   2 */ "US/Mountain",
    /*   3 */ "US/Pacific",
    /*   4 */ "US/Hawaii",
    /*   5 */ "US/Alaska",
    /*   6 */ "US/Aleutian",
    /*   7 */ "US/Arizona",
    /*   8 */ "US/East-Indiana",
    /*   9 */ "US/Indiana-Starke",
    /*  10 */ "US/Michigan",
    /*  11 */ "US/Samoa",
    /*  12 */ "Europe/Amsterdam",
    /*  13 */ "Europe/Andorra",
    /*  14 */ "Europe/Athens",
    /*  15 */ "Europe/Belfast",
    /*  16 */ "Europe/Belgrade",
    /*  17 */ "Europe/Berlin",
    /*  18 */ "Europe/Bratislava",
    /*  19 */ "Europe/Brussels",
    /*  20 */ "Europe/Bucharest",
    /*  21 */ "Europe/Budapest",
    /*  22 */ "Europe/Chisinau",
    /*  23 */ "Europe/Copenhagen",
    /*  24 */ "Europe/Dublin",
    /*  25 */ "Europe/Gibraltar",
    /*  26 */ "Europe/Helsinki",
    /*  27 */ "Europe/Istanbul",
    /*  28 */ "Europe/Kaliningrad",
    /*  29 */ "Europe/Kiev",
    /*  30 */ "Europe/Lisbon",
    /*  31 */ "Europe/Ljubljana",
    /*  32 */ "Europe/London",
    /*  33 */ "Europe/Luxembourg",
    /*  34 */ "Europe/Madrid",
    /*  35 */ "Europe/Malta",
    /*  36 */ "Europe/Mariehamn",
    /*  37 */ "Europe/Minsk",
    /*  38 */ "Europe/Monaco",
    /*  39 */ "Europe/Moscow",
    /*  40 */ "Europe/Oslo",
    /*  41 */ "Europe/Paris",
    /*  42 */ "Europe/Prague",
    /*  43 */ "Europe/Riga",
    /*  44 */ "Europe/Rome",
    /*  45 */ "Europe/Samara",
    /*  46 */ "Europe/San_Marino",
    /*  47 */ "Europe/Sarajevo",
    /*  48 */ "Europe/Simferopol",
    /*  49 */ "Europe/Skopje",
    /*  50 */ "Europe/Sofia",
    /*  51 */ "Europe/Stockholm",
    /*  52 */ "Europe/Tallinn",
    /*  53 */ "Europe/Tirane",
    /*  54 */ "Europe/Uzhgorod",
    /*  55 */ "Europe/Vaduz",
    /*  56 */ "Europe/Vatican",
    /*  57 */ "Europe/Vienna",
    /*  58 */ "Europe/Vilnius",
    /*  59 */ "Europe/Warsaw",
    /*  60 */ "Europe/Zagreb",
    /*  61 */ "Europe/Zaporozhye",
    /*  62 */ "Europe/Zurich",
    /*  63 */ "Australia/Adelaide",
    /*  64 */ "Australia/Brisbane",
    /*  65 */ "Australia/Broken_Hill",
    /*  66 */ "Australia/Darwin",
    /*  67 */ "Australia/Hobart",
    /*  68 */ "Australia/Lindeman",
    /*  69 */ "Australia/Lord_Howe",
    /*  70 */ "Australia/Melbourne",
    /*  71 */ "Australia/Perth",
    /*  72 */ "Australia/Sydney",
    /*  73 */ "Pacific/Apia",
    /*  74 */ "Pacific/Auckland",
    /*  75 */ "Pacific/Chatham",
    /*  76 */ "Pacific/Easter",
    /*  77 */ "Pacific/Efate",
    /*  78 */ "Pacific/Enderbury",
    /*  79 */ "Pacific/Fakaofo",
    /*  80 */ "Pacific/Fiji",
    /*  81 */ "Pacific/Funafuti",
    /*  82 */ "Pacific/Galapagos",
    /*  83 */ "Pacific/Gambier",
    /*  84 */ "Pacific/Guadalcanal",
    /*  85 */ "Pacific/Guam",
    /*  86 */ "Pacific/Honolulu",
    /*  87 */ "Pacific/Johnston",
    /*  88 */ "Pacific/Kiritimati",
    /*  89 */ "Pacific/Kosrae",
    /*  90 */ "Pacific/Kwajalein",
    /*  91 */ "Pacific/Majuro",
    /*  92 */ "Pacific/Marquesas",
    /*  93 */ "Pacific/Midway",
    /*  94 */ "Pacific/Nauru",
    /*  95 */ "Pacific/Niue",
    /*  96 */ "Pacific/Norfolk",
    /*  97 */ "Pacific/Noumea",
    /*  98 */ "Pacific/Pago_Pago",
    /*  99 */ "Pacific/Palau",
    /* 100 */ "Pacific/Pitcairn",
    /* 101 */ "Pacific/Ponape",
    /* 102 */ "Pacific/Port_Moresby",
    /* 103 */ "Pacific/Rarotonga",
    /* 104 */ "Pacific/Saipan",
    /* 105 */ "Pacific/Tahiti",
    /* 106 */ "Pacific/Tarawa",
    /* 107 */ "Pacific/Tongatapu",
    /* 108 */ "Pacific/Truk",
    /* 109 */ "Pacific/Wake",
    /* 110 */ "Pacific/Wallis",
    /* 111 */ "Pacific/Yap",
    /* 112 */ "Indian/Antananarivo",
    /* 113 */ "Indian/Chagos",
    /* 114 */ "Indian/Christmas",
    /* 115 */ "Indian/Cocos",
    /* 116 */ "Indian/Comoro",
    /* 117 */ "Indian/Kerguelen",
    /* 118 */ "Indian/Mahe",
    /* 119 */ "Indian/Maldives",
    /* 120 */ "Indian/Mauritius",
    /* 121 */ "Indian/Mayotte",
    /* 122 */ "Indian/Reunion",
    /* 123 */ "America/Adak",
    /* 124 */ "America/Anchorage",
    /* 125 */ "America/Anguilla",
    /* 126 */ "America/Antigua",
    /* 127 */ "America/Araguaina",
    /* 128 */ "America/Argentina/Buenos_Aires",
    /* 129 */ "America/Argentina/Catamarca",
    /* 130 */ "America/Argentina/ComodRivadavia",
    /* 131 */ "America/Argentina/Cordoba",
    /* 132 */ "America/Argentina/Jujuy",
    /* 133 */ "America/Argentina/La_Rioja",
    /* 134 */ "America/Argentina/Mendoza",
    /* 135 */ "America/Argentina/Rio_Gallegos",
    /* 136 */ "America/Argentina/San_Juan",
    /* 137 */ "America/Argentina/Tucuman",
    /* 138 */ "America/Argentina/Ushuaia",
    /* 139 */ "America/Aruba",
    /* 140 */ "America/Asuncion",
    /* 141 */ "America/Bahia",
    /* 142 */ "America/Barbados",
    /* 143 */ "America/Belem",
    /* 144 */ "America/Belize",
    /* 145 */ "America/Boa_Vista",
    /* 146 */ "America/Bogota",
    /* 147 */ "America/Boise",
    /* 148 */ "America/Cambridge_Bay",
    /* 149 */ "America/Campo_Grande",
    /* 150 */ "America/Cancun",
    /* 151 */ "America/Caracas",
    /* 152 */ "America/Cayenne",
    /* 153 */ "America/Cayman",
    /* 154 */ "America/Chicago",
    /* 155 */ "America/Chihuahua",
    /* 156 */ "America/Costa_Rica",
    /* 157 */ "America/Cuiaba",
    /* 158 */ "America/Curacao",
    /* 159 */ "America/Danmarkshavn",
    /* 160 */ "America/Dawson",
    /* 161 */ "America/Dawson_Creek",
    /* 162 */ "America/Denver",
    /* 163 */ "America/Detroit",
    /* 164 */ "America/Dominica",
    /* 165 */ "America/Edmonton",
    /* 166 */ "America/Eirunepe",
    /* 167 */ "America/El_Salvador",
    /* 168 */ "America/Fortaleza",
    /* 169 */ "America/Glace_Bay",
    /* 170 */ "America/Godthab",
    /* 171 */ "America/Goose_Bay",
    /* 172 */ "America/Grand_Turk",
    /* 173 */ "America/Grenada",
    /* 174 */ "America/Guadeloupe",
    /* 175 */ "America/Guatemala",
    /* 176 */ "America/Guayaquil",
    /* 177 */ "America/Guyana",
    /* 178 */ "America/Halifax",
    /* 179 */ "America/Havana",
    /* 180 */ "America/Hermosillo",
    /* 181 */ "America/Indiana/Knox",
    /* 182 */ "America/Indiana/Marengo",
    /* 183 */ "America/Indiana/Vevay",
    /* 184 */ "America/Indianapolis",
    /* 185 */ "America/Inuvik",
    /* 186 */ "America/Iqaluit",
    /* 187 */ "America/Jamaica",
    /* 188 */ "America/Juneau",
    /* 189 */ "America/Kentucky/Monticello",
    /* 190 */ "America/La_Paz",
    /* 191 */ "America/Lima",
    /* 192 */ "America/Los_Angeles",
    /* 193 */ "America/Louisville",
    /* 194 */ "America/Maceio",
    /* 195 */ "America/Managua",
    /* 196 */ "America/Manaus",
    /* 197 */ "America/Martinique",
    /* 198 */ "America/Mazatlan",
    /* 199 */ "America/Menominee",
    /* 200 */ "America/Merida",
    /* 201 */ "America/Mexico_City",
    /* 202 */ "America/Miquelon",
    /* 203 */ "America/Monterrey",
    /* 204 */ "America/Montevideo",
    /* 205 */ "America/Montreal",
    /* 206 */ "America/Montserrat",
    /* 207 */ "America/Nassau",
    /* 208 */ "America/New_York",
    /* 209 */ "America/Nipigon",
    /* 210 */ "America/Nome",
    /* 211 */ "America/Noronha",
    /* 212 */ "America/North_Dakota/Center",
    /* 213 */ "America/Panama",
    /* 214 */ "America/Pangnirtung",
    /* 215 */ "America/Paramaribo",
    /* 216 */ "America/Phoenix",
    /* 217 */ "America/Port_of_Spain",
    /* 218 */ "America/Port-au-Prince",
    /* 219 */ "America/Porto_Velho",
    /* 220 */ "America/Puerto_Rico",
    /* 221 */ "America/Rainy_River",
    /* 222 */ "America/Rankin_Inlet",
    /* 223 */ "America/Recife",
    /* 224 */ "America/Regina",
    /* 225 */ "America/Rio_Branco",
    /* 226 */ "America/Santiago",
    /* 227 */ "America/Santo_Domingo",
    /* 228 */ "America/Sao_Paulo",
    /* 229 */ "America/Scoresbysund",
    /* 230 */ "America/Shiprock",
    /* 231 */ "America/St_Johns",
    /* 232 */ "America/St_Kitts",
    /* 233 */ "America/St_Lucia",
    /* 234 */ "America/St_Thomas",
    /* 235 */ "America/St_Vincent",
    /* 236 */ "America/Swift_Current",
    /* 237 */ "America/Tegucigalpa",
    /* 238 */ "America/Thule",
    /* 239 */ "America/Thunder_Bay",
    /* 240 */ "America/Tijuana",
    /* 241 */ "America/Toronto",
    /* 242 */ "America/Tortola",
    /* 243 */ "America/Vancouver",
    /* 244 */ "America/Whitehorse",
    /* 245 */ "America/Winnipeg",
    /* 246 */ "America/Yakutat",
    /* 247 */ "America/Yellowknife",
    /* 248 */ "Asia/Aden",
    /* 249 */ "Asia/Almaty",
    /* 250 */ "Asia/Amman",
    /* 251 */ "Asia/Anadyr",
    /* 252 */ "Asia/Aqtau",
    /* 253 */ "Asia/Aqtobe",
    /* 254 */ "Asia/Ashgabat",
    /* 255 */ "Asia/Baghdad",
    /* 256 */ "Asia/Bahrain",
    /* 257 */ "Asia/Baku",
    /* 258 */ "Asia/Bangkok",
    /* 259 */ "Asia/Beirut",
    /* 260 */ "Asia/Bishkek",
    /* 261 */ "Asia/Brunei",
    /* 262 */ "Asia/Calcutta",
    /* 263 */ "Asia/Choibalsan",
    /* 264 */ "Asia/Chongqing",
    /* 265 */ "Asia/Colombo",
    /* 266 */ "Asia/Damascus",
    /* 267 */ "Asia/Dhaka",
    /* 268 */ "Asia/Dili",
    /* 269 */ "Asia/Dubai",
    /* 270 */ "Asia/Dushanbe",
    /* 271 */ "Asia/Gaza",
    /* 272 */ "Asia/Harbin",
    /* 273 */ "Asia/Hong_Kong",
    /* 274 */ "Asia/Hovd",
    /* 275 */ "Asia/Irkutsk",
    /* 276 */ "Asia/Jakarta",
    /* 277 */ "Asia/Jayapura",
    /* 278 */ "Asia/Jerusalem",
    /* 279 */ "Asia/Kabul",
    /* 280 */ "Asia/Kamchatka",
    /* 281 */ "Asia/Karachi",
    /* 282 */ "Asia/Kashgar",
    /* 283 */ "Asia/Katmandu",
    /* 284 */ "Asia/Krasnoyarsk",
    /* 285 */ "Asia/Kuala_Lumpur",
    /* 286 */ "Asia/Kuching",
    /* 287 */ "Asia/Kuwait",
    /* 288 */ "Asia/Macau",
    /* 289 */ "Asia/Magadan",
    /* 290 */ "Asia/Makassar",
    /* 291 */ "Asia/Manila",
    /* 292 */ "Asia/Muscat",
    /* 293 */ "Asia/Nicosia",
    /* 294 */ "Asia/Novosibirsk",
    /* 295 */ "Asia/Omsk",
    /* 296 */ "Asia/Oral",
    /* 297 */ "Asia/Phnom_Penh",
    /* 298 */ "Asia/Pontianak",
    /* 299 */ "Asia/Pyongyang",
    /* 300 */ "Asia/Qatar",
    /* 301 */ "Asia/Qyzylorda",
    /* 302 */ "Asia/Rangoon",
    /* 303 */ "Asia/Riyadh",
    /* 304 */ "Asia/Saigon",
    /* 305 */ "Asia/Sakhalin",
    /* 306 */ "Asia/Samarkand",
    /* 307 */ "Asia/Seoul",
    /* 308 */ "Asia/Shanghai",
    /* 309 */ "Asia/Singapore",
    /* 310 */ "Asia/Taipei",
    /* 311 */ "Asia/Tashkent",
    /* 312 */ "Asia/Tbilisi",
    /* 313 */ "Asia/Tehran",
    /* 314 */ "Asia/Thimphu",
    /* 315 */ "Asia/Tokyo",
    /* 316 */ "Asia/Ulaanbaatar",
    /* 317 */ "Asia/Urumqi",
    /* 318 */ "Asia/Vientiane",
    /* 319 */ "Asia/Vladivostok",
    /* 320 */ "Asia/Yakutsk",
    /* 321 */ "Asia/Yekaterinburg",
    /* 322 */ "Asia/Yerevan",
    /* 323 */ "Atlantic/Azores",
    /* 324 */ "Atlantic/Bermuda",
    /* 325 */ "Atlantic/Canary",
    /* 326 */ "Atlantic/Cape_Verde",
    /* 327 */ "Atlantic/Faeroe",
    /* 328 */ "Atlantic/Jan_Mayen",
    /* 329 */ "Atlantic/Madeira",
    /* 330 */ "Atlantic/Reykjavik",
    /* 331 */ "Atlantic/South_Georgia",
    /* 332 */ "Atlantic/St_Helena",
    /* 333 */ "Atlantic/Stanley",
    /* 334 */ "Africa/Abidjan",
    /* 335 */ "Africa/Accra",
    /* 336 */ "Africa/Addis_Ababa",
    /* 337 */ "Africa/Algiers",
    /* 338 */ "Africa/Asmera",
    /* 339 */ "Africa/Bamako",
    /* 340 */ "Africa/Bangui",
    /* 341 */ "Africa/Banjul",
    /* 342 */ "Africa/Bissau",
    /* 343 */ "Africa/Blantyre",
    /* 344 */ "Africa/Brazzaville",
    /* 345 */ "Africa/Bujumbura",
    /* 346 */ "Africa/Cairo",
    /* 347 */ "Africa/Casablanca",
    /* 348 */ "Africa/Ceuta",
    /* 349 */ "Africa/Conakry",
    /* 350 */ "Africa/Dakar",
    /* 351 */ "Africa/Dar_es_Salaam",
    /* 352 */ "Africa/Djibouti",
    /* 353 */ "Africa/Douala",
    /* 354 */ "Africa/El_Aaiun",
    /* 355 */ "Africa/Freetown",
    /* 356 */ "Africa/Gaborone",
    /* 357 */ "Africa/Harare",
    /* 358 */ "Africa/Johannesburg",
    /* 359 */ "Africa/Kampala",
    /* 360 */ "Africa/Khartoum",
    /* 361 */ "Africa/Kigali",
    /* 362 */ "Africa/Kinshasa",
    /* 363 */ "Africa/Lagos",
    /* 364 */ "Africa/Libreville",
    /* 365 */ "Africa/Lome",
    /* 366 */ "Africa/Luanda",
    /* 367 */ "Africa/Lubumbashi",
    /* 368 */ "Africa/Lusaka",
    /* 369 */ "Africa/Malabo",
    /* 370 */ "Africa/Maputo",
    /* 371 */ "Africa/Maseru",
    /* 372 */ "Africa/Mbabane",
    /* 373 */ "Africa/Mogadishu",
    /* 374 */ "Africa/Monrovia",
    /* 375 */ "Africa/Nairobi",
    /* 376 */ "Africa/Ndjamena",
    /* 377 */ "Africa/Niamey",
    /* 378 */ "Africa/Nouakchott",
    /* 379 */ "Africa/Ouagadougou",
    /* 380 */ "Africa/Porto-Novo",
    /* 381 */ "Africa/Sao_Tome",
    /* 382 */ "Africa/Timbuktu",
    /* 383 */ "Africa/Tripoli",
    /* 384 */ "Africa/Tunis",
    /* 385 */ "Africa/Windhoek",
    /* 386 */ "Antarctica/Casey",
    /* 387 */ "Antarctica/Davis",
    /* 388 */ "Antarctica/DumontDUrville",
    /* 389 */ "Antarctica/Mawson",
    /* 390 */ "Antarctica/McMurdo",
    /* 391 */ "Antarctica/Palmer",
    /* 392 */ "Antarctica/Rothera",
    /* 393 */ "Antarctica/South_Pole",
    /* 394 */ "Antarctica/Syowa",
    /* 395 */ "Antarctica/Vostok",
    /* 396 */ "Arctic/Longyearbyen",
};

// One saved TZ state: its value and whether it was set at all.
struct TzSaved {
    // False means TZ was absent when saved; tz_restore then removes the variable instead of
    // setting it.
    bool mbSet;
    // A copy of the text, since the string getenv returns may be changed or replaced by a later
    // setenv.
    char mValue[TZ_VALUE_SIZE];
};

// Guards TZ itself and the stack variables below. It is recursive so that a thread already holding
// it through timezone_lock can still call timezone_push, timezone_pop or a conversion, each of
// which locks it again; with a plain mutex that thread could deadlock.
static std::recursive_mutex sTimeLock;
// Slots 0 to TZstack_idx hold saved states, the newest at TZstack_idx; slots above it hold
// leftovers that the next push overwrites.
static TzSaved TZstack[TZ_stack_size];
// -1 is the empty stack. A push admits indexes up to TZ_stack_size - 2, so the value runs from -1
// to 30.
static int TZstack_idx = -1;
// Above 0 only while the stack is full: a pop lowers this count first and frees a slot only when
// it is 0.
static int sTzOverflowDepth = 0;  // pushes refused on a full stack, not yet popped

// A failed assertion noted under the lock and reported after it.
struct TzReport {
    int mLine;
    // Null means nothing to report. The texts set here are string literals, so the pointer stays
    // valid after the lock is released.
    const char* mpText;
};

static void tz_report(const TzReport& report)
{
    if (report.mpText != nullptr) debug_assert_failed(DEBUG_FILE, report.mLine, report.mpText);
}

const char* time_zones_get_name(int index)
{
    ASSERT(index >= 0);
    ASSERT(index < NUM_TIME_ZONES);
    // The index is tested again after the assertions, so that if execution goes on past a failed
    // one, the table is still not read out of bounds. Index 396 gives "Arctic/Longyearbyen"; -1
    // and 397 give "UTC".
    if (index < 0 || index >= NUM_TIME_ZONES) return "UTC";
    return sTimeZoneNames[index];
}

void timezone_lock(void) { sTimeLock.lock(); }
void timezone_unlock(void) { sTimeLock.unlock(); }

// Caller holds the lock, so no conversion here can change TZ between getenv and the copy. The
// record is cleared first, which leaves mbSet false when TZ is absent.
static void tz_save(TzSaved* p_saved)
{
    memset(p_saved, 0, sizeof *p_saved);
    const char* value = getenv("TZ");
    if (value != nullptr) {
        p_saved->mbSet = true;
        snprintf(p_saved->mValue, sizeof p_saved->mValue, "%s", value);
    }
}

static void tz_restore(const TzSaved* p_saved)
{
    if (p_saved->mbSet) {
        setenv("TZ", p_saved->mValue, 1);
    } else {
        unsetenv("TZ");
    }
    // Changing the variable alone does not update the zone data the C library already loaded;
    // tzset makes it read TZ again, in both cases above.
    tzset();
}

// Caller holds the lock. Returns false when the stack was full (the level is
// counted so that its pop stays balanced, nothing is saved).
static bool tz_push_locked(TzReport* p_report)
{
    // With TZ_stack_size 32 the test admits idx 0 to 30. The 31st nested push gets slot 30; the
    // 32nd computes idx 31, is refused and leaves TZstack_idx at 30.
    int idx = TZstack_idx + 1;
    if (idx > -1 && idx < TZ_stack_size - 1) {
        TZstack_idx = idx;
        tz_save(&TZstack[TZstack_idx]);
        return true;
    }
    // The failure is only noted here, since the caller still holds the lock. The text names the
    // half of the test that failed: idx 31 gives "TZstack_idx < TZ_stack_size-1".
    p_report->mLine = __LINE__;
    p_report->mpText = idx > -1 ? "TZstack_idx < TZ_stack_size-1" : "TZstack_idx > -1";
    sTzOverflowDepth++;
    return false;
}

// Caller holds the lock.
static void tz_pop_locked(TzReport* p_report)
{
    // Refused levels are the innermost, so they are popped first. After 33 pushes, 31 are saved
    // and 2 counted: the first two pops only lower the count and leave TZ alone, and the third
    // restores slot 30.
    if (sTzOverflowDepth > 0) {
        sTzOverflowDepth--;
        return;
    }
    // A pop without a push is noted and changes neither TZ nor the index.
    if (!(TZstack_idx > -1)) {
        p_report->mLine = __LINE__;
        p_report->mpText = "TZstack_idx > -1";
        return;
    }
    tz_restore(&TZstack[TZstack_idx]);
    TZstack_idx--;
}

// Saves TZ but does not change it; the caller sets a new value afterwards. The report starts with
// a null text, so tz_report does nothing unless the push was refused.
void timezone_push(void)
{
    TzReport report = {0, nullptr};
    sTimeLock.lock();
    tz_push_locked(&report);
    sTimeLock.unlock();
    tz_report(report);
}

void timezone_pop(void)
{
    TzReport report = {0, nullptr};
    sTimeLock.lock();
    tz_pop_locked(&report);
    sTimeLock.unlock();
    tz_report(report);
}

// The steps around every conversion: save TZ, switch to the zone, convert,
// switch back. A full stack (a programmer error, reported) still converts
// and restores TZ from a local copy.
typedef void (*TzConvertFunc)(void* p_data);

// `convert` runs while the lock is held and TZ names the zone, so it must not report and must
// return normally: an exception would skip both the restore and the unlock. Results travel through
// p_data.
static void tz_convert_in_zone(const char* p_zone, TzConvertFunc convert, void* p_data)
{
    TzReport report = {0, nullptr};
    // Checked before locking, so this report can be made at once; the conversion then goes on in
    // UTC.
    if (p_zone == nullptr) {
        debug_assert_failed(DEBUG_FILE, __LINE__, "p_zone != NULL");
        p_zone = "UTC";
    }
    sTimeLock.lock();
    TzSaved local;
    bool pushed = tz_push_locked(&report);
    if (!pushed) {
        // tz_push_locked counted the refused level in expectation of a pop, but this path restores
        // from `local` and does not call tz_pop_locked. Without taking the count back, the next
        // timezone_pop of an outer level would be used up by it and leave TZ unrestored.
        sTzOverflowDepth--;
        tz_save(&local);
    }
    // TZ must be saved by now, as this overwrites it. setenv copies the text, so p_zone need not
    // outlive the call.
    setenv("TZ", p_zone, 1);
    // Needed before the conversion because localtime_r, unlike localtime, is not required to read
    // TZ itself.
    tzset();
    convert(p_data);
    // A successful push means the count of refused levels was 0, so this pop reaches the slot just
    // saved rather than lowering the count.
    if (pushed) {
        tz_pop_locked(&report);
    } else {
        tz_restore(&local);
    }
    sTimeLock.unlock();
    // By now TZ is restored and this call's hold on the lock is given up, so a log callback that
    // converts times starts from the process's own zone.
    tz_report(report);
}

struct TzLocalTimeJob {
    struct tm* mpOut;
    time_t mSeconds;
};

static void tz_job_localtime(void* p_data)
{
    TzLocalTimeJob* job = (TzLocalTimeJob*)p_data;
    // localtime_r gives null when the year does not fit the record. The zero fill then leaves
    // defined fields for callers such as timezone_format_date_time, which reads them without a
    // check.
    if (localtime_r(&job->mSeconds, job->mpOut) == nullptr) memset(job->mpOut, 0, sizeof *job->mpOut);
}

void timezone_localtime(struct tm* p_out, time_t seconds, const char* p_zone)
{
    ASSERT_OR_RETURN(p_out != NULL);
    TzLocalTimeJob job = {p_out, seconds};
    tz_convert_in_zone(p_zone, tz_job_localtime, &job);
}

// The fallback for a null p_zone comes from timezone_localtime, so the text then shows UTC. After
// that call the work is plain arithmetic on a local record and needs no lock.
void timezone_format_date_time(char* p_out, time_t seconds, const char* p_zone)
{
    ASSERT_OR_RETURN(p_out != NULL);
    struct tm local;
    timezone_localtime(&local, seconds, p_zone);
    // Hours 0 and 12 both leave remainder 0 and are shown as 12; hour 13 becomes 1 and hour 23
    // becomes 11. AM or PM is chosen from the 24-hour value, since the reduced hour no longer
    // tells them apart.
    int hour = local.tm_hour % 12;
    if (hour == 0) hour = 12;
    const char* half = local.tm_hour < 12 ? "AM" : "PM";
    // tm_mon counts from 0 and tm_year from 1900: month 6 of year 124 prints as 07 and 2024. A
    // record zeroed after a failed conversion prints as "01/00/1900 12:00AM".
    snprintf(p_out, TIMEZONE_DATE_TIME_SIZE, "%2.2d/%2.2d/%4.4d %2.2d:%2.2d%s", local.tm_mon + 1,
             local.tm_mday, local.tm_year + 1900, hour, local.tm_min, half);
}

struct TzMktimeJob {
    struct tm mTime;
    time_t mResult;
};

static void tz_job_mktime(void* p_data)
{
    TzMktimeJob* job = (TzMktimeJob*)p_data;
    // mktime rewrites the record it is given, for example 32 January into 1 February, and sets
    // tm_isdst; the job's own copy takes these changes and the caller's record keeps its values.
    job->mResult = mktime(&job->mTime);
}

// -1 comes back for a null p_time and when mktime cannot represent the moment; it is also the
// valid answer for one second before the start of 1970 UTC, so the value alone does not tell these
// apart.
time_t timezone_mktime(const struct tm* p_time, const char* p_zone)
{
    ASSERT_OR_RETURN(p_time != NULL, (time_t)-1);
    TzMktimeJob job;
    job.mTime = *p_time;
    job.mResult = (time_t)-1;
    tz_convert_in_zone(p_zone, tz_job_mktime, &job);
    return job.mResult;
}
