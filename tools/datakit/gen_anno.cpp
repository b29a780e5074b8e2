// Generator "anno": the announcer's voice, every clip that a phrase can
// name, under "anno/" and "anno/newcalls/": the situation clips from the
// manifest below (each name with the sentence it stands for: many names are
// cut off mid-phrase, the text says what the name says), the colour and
// opponent clips with their final forms, the number words in their fast,
// plain, normal and excited forms, and "%d.wav" for the numbers above
// sixteen that a goal or a total reaches. Spoken by flite's cmu_us_rms
// (kit_speech.h), levelled like the effects, each within the sound
// loader's length limit.
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "announcer/announcer_phrases.h"
#include "sim/ai_data.h"
#include "tools/datakit/datakit.h"
#include "tools/datakit/kit_speech.h"
#include "tools/datakit/wav_writer.h"

// The file sound buffer holds this many samples; clips stay below it.
enum { ANNO_MAX_SAMPLES = 524288 };
// Numbers spoken with digits: 17 up to this (the highest goal plus a round's points).
enum { ANNO_HIGHEST_NUMBER = 199 };

// Gathers the announcer's clips as pairs of an output path and a speech job, has all the jobs
// spoken on several workers, then cuts, levels and writes the results one after another.
// anno_collect fills the two lists from the fixed table below, the team colours, the opponent
// table and the numbers from 1 to ANNO_HIGHEST_NUMBER. The lists share one index, which also picks
// the spoken buffer in datakit_anno, so they must stay in step. Outside the fixed table the file
// names come from the announcer's own functions, which keeps them in agreement with the names it
// uses.
struct AnnoClip {
    // Used as it stands, without anno_relative, so it must not start with "data/". Spellings such
    // as "shoulbeaneasy" have to be kept: a corrected one would write a different file and leave
    // the game's name without a clip.
    const char* mpPath;   // under the data root
    const char* mpText;
};

// The situation clips. The names are the game's; the texts complete them.
static const AnnoClip sSituationClips[] = {
    {"anno/attacks.wav", "attacks!"},
    {"anno/averyskillfulshot.wav", "A very skillful shot."},
    {"anno/badshot.wav", "Bad shot."},
    {"anno/betterlucknexttime.wav", "Better luck next time."},
    {"anno/butitsnotfarenoughtoscore.wav", "but it's not far enough to score."},
    {"anno/cantseemtokeepitonthetable.wav", "can't seem to keep it on the table."},
    {"anno/clearedthetableofall.wav", "cleared the table of all the pucks!"},
    {"anno/excellentshot.wav", "Excellent shot!"},
    {"anno/for.wav", "for"},
    {"anno/forthisroundandleadsby.wav", "for this round, and leads by"},
    {"anno/forthisroundandtakesthelead.wav", "for this round, and takes the lead!"},
    {"anno/forthisroundbutisstilltrailingby.wav", "for this round, but is still trailing by"},
    {"anno/forthisroundwhichtiesthescore.wav", "for this round, which ties the score."},
    {"anno/gotthatone.wav", "got that one!"},
    {"anno/hasclearedthatpuck.wav", "has cleared that puck."},
    {"anno/hasdefeated.wav", "has defeated"},
    {"anno/hasfiredashot1.wav", "has fired a shot."},
    {"anno/hasfiredashot2.wav", "has fired a shot!"},
    {"anno/hasjustlostthelead.wav", "has just lost the lead."},
    {"anno/hasjustthrownagutter.wav", "has just thrown a gutter ball."},
    {"anno/hasjusttiedthescore.wav", "has just tied the score."},
    {"anno/haslaunched.wav", "has launched."},
    {"anno/hasleftthatpuckshort.wav", "has left that puck short."},
    {"anno/haslotsofspace.wav", "has lots of space to work with."},
    {"anno/hastakenoverthe.wav", "has taken over the lead!"},
    {"anno/hastheearlylead.wav", "has the early lead."},
    {"anno/hasthefirstthrow.wav", "has the first throw."},
    {"anno/hasthehammer.wav", "has the hammer."},
    {"anno/hasthelead.wav", "has the lead."},
    {"anno/hasthrownafoul.wav", "has thrown a foul."},
    {"anno/hasthrownafour.wav", "has thrown a four!"},
    {"anno/hasthrownahanger.wav", "has thrown a hanger!"},
    {"anno/hasthrownalongone.wav", "has thrown a long one."},
    {"anno/hasthrownaone.wav", "has thrown a one."},
    {"anno/hasthrownapuck1.wav", "has thrown a puck."},
    {"anno/hasthrownapuck2.wav", "has thrown a puck!"},
    {"anno/hasthrownathree.wav", "has thrown a three!"},
    {"anno/hasthrownatwo.wav", "has thrown a two."},
    {"anno/hasthrownthatpucklong.wav", "has thrown that puck long."},
    {"anno/howdidthatstayonthetable.wav", "How did that stay on the table?"},
    {"anno/isgettingset.wav", "is getting set."},
    {"anno/isinatight.wav", "is in a tight spot."},
    {"anno/isinthelead.wav", "is in the lead."},
    {"anno/isitgoingtomakeit.wav", "Is it going to make it?"},
    {"anno/isliningupher.wav", "is lining up her shot."},
    {"anno/islininguphis.wav", "is lining up his shot."},
    {"anno/islininguptheir.wav", "is lining up their shot."},
    {"anno/islookingconfident.wav", "is looking confident."},
    {"anno/islookingforagreatfirst.wav", "is looking for a great first shot."},
    {"anno/isreadytoshoot.wav", "is ready to shoot."},
    {"anno/issettinguptheirshot.wav", "is setting up their shot."},
    {"anno/issurveying.wav", "is surveying the table."},
    {"anno/isthrowingonanempty.wav", "is throwing on an empty table."},
    {"anno/istryingforahanger.wav", "is trying for a hanger!"},
    {"anno/istryingforthatknockoff.wav", "is trying for that knock off!"},
    {"anno/isusingboard.wav", "is using the board."},
    {"anno/itaanybodysgame.wav", "It's anybody's game!"},
    {"anno/itsabadtimeforaguttershot.wav", "It's a bad time for a gutter shot."},
    {"anno/itsabigmess.wav", "It's a big mess out there!"},
    {"anno/itsaguttershot.wav", "It's a gutter shot."},
    {"anno/itsintothegutter.wav", "It's into the gutter."},
    {"anno/itslong.wav", "It's long."},
    {"anno/itsthrownlong.wav", "It's thrown long."},
    {"anno/iveseenbetter.wav", "I've seen better."},
    {"anno/justalittletohard.wav", "Just a little too hard."},
    {"anno/justknockedoffanopponents.wav", "just knocked off an opponent's puck!"},
    {"anno/justsnuckhispuck.wav", "just snuck his puck in there."},
    {"anno/knockeditoff.wav", "knocked it off!"},
    {"anno/letsitgo.wav", "lets it go."},
    {"anno/needsafour.wav", "needs a four."},
    {"anno/needsagreatfirstshot1.wav", "needs a great first shot."},
    {"anno/needsagreatfirstshot2.wav", "needs a great first shot!"},
    {"anno/needsahanger.wav", "needs a hanger."},
    {"anno/needsaone.wav", "needs a one."},
    {"anno/needsathree.wav", "needs a three."},
    {"anno/needsatwo.wav", "needs a two."},
    {"anno/needsavalidfourtowin.wav", "needs a valid four to win."},
    {"anno/needsavalidhangertowin.wav", "needs a valid hanger to win."},
    {"anno/needsavalidonetowin.wav", "needs a valid one to win."},
    {"anno/needsavalidthreetowin.wav", "needs a valid three to win."},
    {"anno/needsavalidtwotowin.wav", "needs a valid two to win."},
    {"anno/needstokeepit.wav", "needs to keep it on the table."},
    {"anno/needstothrow.wav", "needs to throw a great shot."},
    {"anno/niceblock.wav", "Nice block!"},
    {"anno/niceshot.wav", "Nice shot!"},
    {"anno/nicetap.wav", "Nice tap!"},
    {"anno/nicetry.wav", "Nice try."},
    {"anno/nobodyscored.wav", "Nobody scored."},
    {"anno/ohatoughlucktap.wav", "Oh, a tough luck tap."},
    {"anno/ohithoughtitwasgoingtobe.wav", "Oh, I thought it was going to be a hanger!"},
    {"anno/ohnotmuchhelpthere.wav", "Oh, not much help there."},
    {"anno/ohsoclose.wav", "Oh, so close!"},
    {"anno/ohwhatamistake.wav", "Oh, what a mistake!"},
    {"anno/ohwhatkindofshotwasthat.wav", "Oh, what kind of shot was that?"},
    {"anno/onelesspucktoworryabout.wav", "One less puck to worry about."},
    {"anno/oops.wav", "Oops!"},
    {"anno/opensthegamewithascoreof.wav", "opens the game with a score of"},
    {"anno/pointgame.wav", "point game."},
    {"anno/practicemakesperfect.wav", "Practice makes perfect."},
    {"anno/puckisaheadbya.wav", "puck is ahead by a hair."},
    {"anno/round.wav", "Round"},
    {"anno/scores.wav", "scores"},
    {"anno/shootsfirst.wav", "shoots first."},
    {"anno/shootsfromthecenter.wav", "shoots from the center."},
    {"anno/shootsfromtheleftside.wav", "shoots from the left side."},
    {"anno/shootsfromtherightside.wav", "shoots from the right side."},
    {"anno/shoulbeaneasy.wav", "should be an easy opponent."},
    {"anno/shouldattack.wav", "should attack."},
    {"anno/shouldbeatough.wav", "should be a tough opponent."},
    {"anno/shoulddefend.wav", "should defend."},
    {"anno/shouldtryandgofordistance.wav", "should try and go for distance."},
    {"anno/shouldtryforthehanger.wav", "should try for the hanger."},
    {"anno/tableisworth.wav", "The table is worth"},
    {"anno/takesasmalloneofftheboard.wav", "takes a small one off the board."},
    {"anno/thatdidnthelp1.wav", "That didn't help."},
    {"anno/thatdidnthelp2.wav", "Well, that didn't help."},
    {"anno/thatdoesnthelp.wav", "That doesn't help."},
    {"anno/thatmissedtotheleft.wav", "That missed to the left."},
    {"anno/thatmissedtotheright.wav", "That missed to the right."},
    {"anno/thatpuckisheadingforthehiscoringarea.wav", "That puck is heading for the high scoring area!"},
    {"anno/thatsadirecthit.wav", "That's a direct hit!"},
    {"anno/thatsaglancer.wav", "That's a glancer."},
    {"anno/thatsahiscore.wav", "That's a high score!"},
    {"anno/thatsanewhiscore.wav", "That's a new high score!"},
    {"anno/thatsmuchtoshort.wav", "That's much too short."},
    {"anno/thatswideleft.wav", "That's wide left."},
    {"anno/thatswideright.wav", "That's wide right."},
    {"anno/thatwasablowout.wav", "That was a blowout!"},
    {"anno/thatwasagreatshot.wav", "That was a great shot!"},
    {"anno/thatwasahardfought.wav", "That was a hard fought round."},
    {"anno/thatwasalmostafoul.wav", "That was almost a foul."},
    {"anno/thatwasamazing1.wav", "That was amazing!"},
    {"anno/thatwasamazing2.wav", "That was simply amazing!"},
    {"anno/thatwasamistake.wav", "That was a mistake."},
    {"anno/thatwasashutout.wav", "That was a shutout!"},
    {"anno/thatwasincredible.wav", "That was incredible!"},
    {"anno/thatwasoneclosegame.wav", "That was one close game."},
    {"anno/thatwasonefineshot.wav", "That was one fine shot."},
    {"anno/thatwasterrific.wav", "That was terrific!"},
    {"anno/thebestdefenseisagoodoffense.wav", "The best defense is a good offense."},
    {"anno/thebestoffenseisagooddefense.wav", "The best offense is a good defense."},
    {"anno/theboardisreally.wav", "The board is really crowded."},
    {"anno/thepuckisonthethreeline.wav", "the puck is on the three line."},
    {"anno/thepuckisonthetwoline.wav", "the puck is on the two line."},
    {"anno/thiscouldbethefinalround.wav", "This could be the final round."},
    {"anno/thisgamemayneverend.wav", "This game may never end!"},
    {"anno/thisisa.wav", "This is a"},
    {"anno/thisisatenpointgame.wav", "This is a ten point game."},
    {"anno/thisisaelevenpointgame.wav", "This is an eleven point game."},
    {"anno/thisisatwelvepointgame.wav", "This is a twelve point game."},
    {"anno/thisisathirteenpointgame.wav", "This is a thirteen point game."},
    {"anno/thisisafourteenpointgame.wav", "This is a fourteen point game."},
    {"anno/thisisafifteenpointgame.wav", "This is a fifteen point game."},
    {"anno/thispuckhasbeenremoved.wav", "This puck has been removed."},
    {"anno/throwsitinthegutter.wav", "throws it in the gutter."},
    {"anno/throwsthatoneshort.wav", "throws that one short."},
    {"anno/tiesthescoreat.wav", "ties the score at"},
    {"anno/wasthatskillorluck.wav", "Was that skill, or luck?"},
    {"anno/wasthatsupposedtobeablock.wav", "Was that supposed to be a block?"},
    {"anno/whataclutter.wav", "What a clutter!"},
    {"anno/whatacrazyshot.wav", "What a crazy shot!"},
    {"anno/whatagreatmatch.wav", "What a great match!"},
    {"anno/whatagreatshot.wav", "What a great shot!"},
    {"anno/whatagreattouch.wav", "What a great touch!"},
    {"anno/whataniceshot.wav", "What a nice shot!"},
    {"anno/whatarocketshot.wav", "What a rocket shot!"},
    {"anno/whatascorcherthatwas.wav", "What a scorcher that was!"},
    {"anno/whatkindofshotwasthat.wav", "What kind of shot was that?"},
    {"anno/willgiveyouaclose.wav", "will give you a close game."},
    {"anno/wins.wav", "wins!"},
    {"anno/wow.wav", "Wow!"},
    {"anno/youplaylikemymother.wav", "You play like my mother!"},
    {"anno/zero.wav", "zero"},
    {"anno/newcalls/aperfectshot.wav", "A perfect shot!"},
    {"anno/newcalls/islookingtostartoffwithagreatshot.wav", "is looking to start off with a great shot."},
    {"anno/newcalls/putsthismatchaway.wav", "puts this match away!"},
    {"anno/newcalls/shouldgoforthelongshot.wav", "should go for the long shot."},
    {"anno/newcalls/thatsalotofbrasko.wav", "That's a lot of brasko!"},
    {"anno/newcalls/thatwasatoughroundbetweenplayers.wav", "That was a tough round between players."},
    {"anno/newcalls/thatwasthebestplayIhaveseenallnight.wav", "That was the best play I have seen all night!"},
    {"anno/newcalls/theboardlookslikerushhourtraffic.wav", "The board looks like rush hour traffic!"},
    {"anno/newcalls/thisisabattleforkingofthetable.wav", "This is a battle for king of the table!"},
    {"anno/newcalls/wehaveatiescore.wav", "We have a tie score."},
};

// Indexed by the same colour number that announcer_color_clip gets, so the order decides which
// word goes into which file. If TEAM_COLOR_MAX grows, the added entries are null until a word is
// given, and anno_collect builds a std::string from each entry, which must not be null.
static const char* const sColorWords[TEAM_COLOR_MAX] = {"red", "blue", "green", "yellow",
                                                        "purple", "pink", "black", "orange"};

// How the forms are said.
static KitSpeechJob anno_job(const std::string& text, double stretch, double pitch, double fall)
{
    KitSpeechJob job;
    job.mText = text;
    // A factor on the length of the speech: 1.0 keeps the voice's own pace, less is faster, more
    // is slower. A word of 0.60 s comes to 0.45 s at 0.75 and to 0.66 s at 1.1.
    job.mStretch = stretch;
    // Cents are hundredths of a semitone, so the 350 of the excited numbers is three and a half
    // semitones up; 0 leaves the pitch alone.
    job.mPitchCents = pitch;
    // The drop in pitch towards the end, also in cents: 250 for a final form, a milder 150 for a
    // normal number. With 0 the word stays open, ready for the next clip.
    job.mFallCents = fall;
    return job;
}
// Situation clips: a lively announcer pace.
static KitSpeechJob anno_sentence(const std::string& text) { return anno_job(text, 0.95, 0.0, 0.0); }
// A name or word that goes on into the next clip.
static KitSpeechJob anno_word(const std::string& text) { return anno_job(text, 1.0, 0.0, 0.0); }
// A word that ends the sentence: slower, falling.
static KitSpeechJob anno_final(const std::string& text) { return anno_job(text, 1.1, 0.0, 250.0); }

// The path of a clip name "data/anno/..." under the data root.
static std::string anno_relative(const char* p_clip)
{
    std::string clip = p_clip;
    const std::string prefix = "data/";
    // compare looks at the first five characters only, and a shorter string simply does not match.
    // "data/anno/wow.wav" becomes "anno/wow.wav"; a name without the prefix comes back unchanged.
    // Without the cut the clips would land in a second "data" folder inside the data root.
    return clip.compare(0, prefix.size(), prefix) == 0 ? clip.substr(prefix.size()) : clip;
}

// Appends to both lists without clearing them, so they must start empty or equally long. Each path
// is pushed together with its job, because entry i of one belongs to entry i of the other; a push
// to just one list would shift every later clip onto the wrong file name.
static void anno_collect(std::vector<std::string>* p_paths, std::vector<KitSpeechJob>* p_jobs)
{
    for (const AnnoClip& clip : sSituationClips) {
        p_paths->push_back(clip.mpPath);
        p_jobs->push_back(anno_sentence(clip.mpText));
    }
    for (int color = 0; color < TEAM_COLOR_MAX; color++) {
        std::string word = sColorWords[color];
        // The three forms differ in words as well as in tone: "The red player" and "red" are
        // spoken evenly to run into the next clip, while the final "red" is slower and falls.
        p_paths->push_back(anno_relative(announcer_color_clip(color, ANNOUNCER_COLOR_PLAYER)));
        p_jobs->push_back(anno_word("The " + word + " player"));
        p_paths->push_back(anno_relative(announcer_color_clip(color, ANNOUNCER_COLOR_PLAIN)));
        p_jobs->push_back(anno_word(word));
        p_paths->push_back(anno_relative(announcer_color_clip(color, ANNOUNCER_COLOR_FINAL)));
        p_jobs->push_back(anno_final(word));
    }
    // The opponents by the names of the opponent table, into the
    // announcer's clip names for them.
    for (int opponent = 0; opponent < ai_data_get_count(); opponent++) {
        // The spoken name comes from the opponent table and the file name from the announcer, tied
        // together only by the index. Both must list the opponents in the same order, or a clip
        // would introduce the wrong one. Renaming an opponent in the table changes what is said,
        // not the file it goes into.
        std::string name = ai_data_get(opponent)->mPlayerData.mName;
        p_paths->push_back(anno_relative(announcer_opponent_clip(opponent, false)));
        p_jobs->push_back(anno_word(name));
        p_paths->push_back(anno_relative(announcer_opponent_clip(opponent, true)));
        p_jobs->push_back(anno_final(name));
    }
    // One buffer serves both number loops and is overwritten on each pass. That works because
    // anno_relative returns a std::string with its own copy of the name.
    char clip[ANNOUNCER_CLIP_NAME_SIZE];
    for (int number = 1; number <= ANNOUNCER_NUMBER_WORDS; number++) {
        std::string word = number_string_longhand(number);
        // The entries follow the order of AnnouncerNumberForm, because the loop below casts its
        // index to that type to get the file name; reordering either side alone would put, say,
        // the excited reading under the fast name. The table is built anew for each number since
        // its entries hold the finished text.
        const KitSpeechJob forms[ANNOUNCER_NUM_NUMBER_FORMS] = {
            anno_job(word, 0.75, 0.0, 0.0),           // fast
            anno_job(word, 0.95, 0.0, 0.0),           // plain
            anno_job(word, 1.1, 0.0, 150.0),          // normal: a calm, closing word
            anno_job(word + "!", 0.8, 350.0, 0.0),    // excited: faster and higher
        };
        for (int form = 0; form < ANNOUNCER_NUM_NUMBER_FORMS; form++) {
            announcer_number_clip(number, (AnnouncerNumberForm)form, clip);
            p_paths->push_back(anno_relative(clip));
            p_jobs->push_back(forms[form]);
        }
    }
    // Larger numbers get the normal form alone, at the voice's own pace and without a fall, and
    // are handed over as digits. Starting right after the last number word leaves no gap and no
    // double: with sixteen words the loop above makes 64 clips and this one 183, for 17 to 199.
    for (int number = ANNOUNCER_NUMBER_WORDS + 1; number <= ANNO_HIGHEST_NUMBER; number++) {
        announcer_number_clip(number, ANNOUNCER_NUMBER_NORMAL, clip);
        p_paths->push_back(anno_relative(clip));
        p_jobs->push_back(anno_word(std::to_string(number)));
    }
}

// Returns false when a clip could not be spoken or written, but carries on with the rest, so one
// bad clip does not cost the others. Only the speaking is spread over workers; the context, whose
// file count is a plain int, is used from this thread alone.
static bool datakit_anno(DatakitContext* p_ctx)
{
    std::vector<std::string> paths;
    std::vector<KitSpeechJob> jobs;
    anno_collect(&paths, &jobs);
    std::vector<SynthBuffer> spoken;
    unsigned cores = std::thread::hardware_concurrency();
    // hardware_concurrency returns 0 when the number of cores is not known, and two workers are
    // used then. Otherwise there is one for each core up to six: 4 cores give 4, 16 give 6. The
    // number must not affect the sound, since a generator has to give the same bytes on every run.
    int workers = cores == 0 ? 2 : (int)(cores < 6 ? cores : 6);
    // The loop below takes spoken[ii] for paths[ii], so it relies on one buffer for each job, in
    // job order, whichever worker finishes first.
    int failures = kit_speak_all(jobs, &spoken, workers);
    bool b_ok = failures == 0;
    for (size_t ii = 0; ii < paths.size(); ii++) {
        SynthBuffer& samples = spoken[ii];
        // No file is written for an empty buffer. The skip leaves b_ok alone, so only the failure
        // count above can report such a clip.
        if (samples.empty()) continue;
        // The size must stay strictly below the limit: exactly 524288 samples is already too long
        // and comes down to 524287. A cut is reported on stderr but does not make the generator
        // fail.
        if (samples.size() >= ANNO_MAX_SAMPLES) {
            fprintf(stderr, "datakit: anno: %s is too long (%zu samples), cut\n", paths[ii].c_str(), samples.size());
            samples.resize(ANNO_MAX_SAMPLES - 1);
            // Has to follow the resize: the cut can fall in the middle of a word, and a waveform
            // that stops at a loud sample is heard as a click.
            synth_fade(&samples, 0.0, 0.05);
        }
        // Comes after any cut and fade, so that the level is worked out on the samples that go
        // into the file.
        kit_level(&samples, KIT_LEVEL_RMS, KIT_LEVEL_MAX_PEAK);
        // The write stands to the left of && so that it runs even when b_ok is already false; the
        // other way round, the first failure would keep all later clips from being written.
        b_ok = datakit_write_wav(p_ctx, paths[ii].c_str(), samples) && b_ok;
    }
    return b_ok;
}

// Runs at program start as the initialiser of a static bool. The name is turned into the string
// "anno" and also pasted into the variable's name, so it must be made of identifier characters.
// The functions above are static, which makes this line the only way to reach them.
DATAKIT_GENERATOR(anno, datakit_anno);
