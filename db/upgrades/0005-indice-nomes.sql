-- The name search index: the words of every client's name and the
-- three-letter pieces of every word, kept by triggers on cliente; then the
-- index of the clients already stored. The lists of saved quotes by date.

ALTER TABLE `orcamento`
  ADD KEY IF NOT EXISTS `ix_orcamento_lista` (`empresa`, `dthcad`),
  ADD KEY IF NOT EXISTS `ix_orcamento_dthcad` (`dthcad`);

CREATE TABLE IF NOT EXISTS `cliente_palavra` (
  `palavra` VARCHAR(80) NOT NULL,
  `id`      INT         NOT NULL,
  `empresa` INT         NOT NULL,
  PRIMARY KEY (`palavra`, `id`, `empresa`),
  KEY `ix_cliente_palavra_cliente` (`id`, `empresa`)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci;

CREATE TABLE IF NOT EXISTS `palavra_trigrama` (
  `trigrama` VARCHAR(3)  NOT NULL,
  `palavra`  VARCHAR(80) NOT NULL,
  PRIMARY KEY (`trigrama`, `palavra`)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci;

CREATE OR REPLACE VIEW `cliente_palavras` AS
  SELECT substring_index(substring_index(c.nome, ' ', s.seq), ' ', -1) AS palavra, c.id, c.empresa
  FROM cliente c JOIN seq_1_to_80 s ON s.seq <= char_length(c.nome) - char_length(replace(c.nome, ' ', '')) + 1
  WHERE char_length(substring_index(substring_index(c.nome, ' ', s.seq), ' ', -1)) >= 3;

CREATE OR REPLACE VIEW `palavra_trigramas` AS
  SELECT substring(w.palavra, s.seq, 3) AS trigrama, w.palavra, w.id, w.empresa
  FROM cliente_palavra w JOIN seq_1_to_78 s ON s.seq <= char_length(w.palavra) - 2;

-- The triggers say the same as the two views, spelled out on the row written:
-- a view read inside a trigger is opened again on every row, several times slower.
CREATE OR REPLACE TRIGGER `cliente_ai_palavras` AFTER INSERT ON `cliente` FOR EACH ROW
  INSERT IGNORE INTO cliente_palavra (palavra, id, empresa)
  SELECT w.palavra, NEW.id, NEW.empresa FROM (
    SELECT substring_index(substring_index(NEW.nome, ' ', s.seq), ' ', -1) AS palavra FROM seq_1_to_80 s
    WHERE s.seq <= char_length(NEW.nome) - char_length(replace(NEW.nome, ' ', '')) + 1) w
  WHERE char_length(w.palavra) >= 3;

CREATE OR REPLACE TRIGGER `cliente_ai_trigramas` AFTER INSERT ON `cliente` FOR EACH ROW FOLLOWS `cliente_ai_palavras`
  INSERT IGNORE INTO palavra_trigrama (trigrama, palavra)
  SELECT substring(w.palavra, s.seq, 3), w.palavra
  FROM cliente_palavra w JOIN seq_1_to_78 s ON s.seq <= char_length(w.palavra) - 2
  WHERE w.id = NEW.id AND w.empresa = NEW.empresa;

CREATE OR REPLACE TRIGGER `cliente_au_palavras_antigas` AFTER UPDATE ON `cliente` FOR EACH ROW
  DELETE FROM cliente_palavra WHERE id = OLD.id AND empresa = OLD.empresa
    AND NOT (BINARY OLD.nome <=> BINARY NEW.nome AND OLD.id = NEW.id AND OLD.empresa = NEW.empresa);

CREATE OR REPLACE TRIGGER `cliente_au_palavras` AFTER UPDATE ON `cliente` FOR EACH ROW FOLLOWS `cliente_au_palavras_antigas`
  INSERT IGNORE INTO cliente_palavra (palavra, id, empresa)
  SELECT w.palavra, NEW.id, NEW.empresa FROM (
    SELECT substring_index(substring_index(NEW.nome, ' ', s.seq), ' ', -1) AS palavra FROM seq_1_to_80 s
    WHERE s.seq <= char_length(NEW.nome) - char_length(replace(NEW.nome, ' ', '')) + 1) w
  WHERE char_length(w.palavra) >= 3
    AND NOT (BINARY OLD.nome <=> BINARY NEW.nome AND OLD.id = NEW.id AND OLD.empresa = NEW.empresa);

CREATE OR REPLACE TRIGGER `cliente_au_trigramas` AFTER UPDATE ON `cliente` FOR EACH ROW FOLLOWS `cliente_au_palavras`
  INSERT IGNORE INTO palavra_trigrama (trigrama, palavra)
  SELECT substring(w.palavra, s.seq, 3), w.palavra
  FROM cliente_palavra w JOIN seq_1_to_78 s ON s.seq <= char_length(w.palavra) - 2
  WHERE w.id = NEW.id AND w.empresa = NEW.empresa
    AND NOT (BINARY OLD.nome <=> BINARY NEW.nome AND OLD.id = NEW.id AND OLD.empresa = NEW.empresa);

CREATE OR REPLACE TRIGGER `cliente_ad_palavras` AFTER DELETE ON `cliente` FOR EACH ROW
  DELETE FROM cliente_palavra WHERE id = OLD.id AND empresa = OLD.empresa;

-- The clients already stored (the triggers above keep the index from now on;
-- a rerun adds only what is missing).
INSERT IGNORE INTO cliente_palavra (palavra, id, empresa) SELECT palavra, id, empresa FROM cliente_palavras;
INSERT IGNORE INTO palavra_trigrama (trigrama, palavra)
  SELECT substring(w.palavra, s.seq, 3), w.palavra
  FROM (SELECT DISTINCT palavra FROM cliente_palavra) w JOIN seq_1_to_78 s ON s.seq <= char_length(w.palavra) - 2;
