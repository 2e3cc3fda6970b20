#pragma once

// What an in-class evaluation scores: the courseware asks for a word (3) or a sentence (4); the
// other values are the evaluation categories of the kits for syllables, words and sentences.
enum CategoryENUM {
    CategoryReadSyllableCn = 0,
    CategoryReadWordCn = 1,
    CategoryReadSentenceCn = 2,
    CategoryReadWord = 3,
    CategoryReadSentence = 4,
};
