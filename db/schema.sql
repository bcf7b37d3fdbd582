-- Tables of the front-desk application (MariaDB 10.11, InnoDB, utf8mb4).
-- Load into an empty database:  mariadb DBNAME < db/schema.sql   (re-runnable: drops and recreates).
--
-- Conventions:
--   * per-company tables are keyed by (id, empresa); whole-table sequences by (id);
--   * money is DECIMAL(18,4) (read as fixed-point Currency by the client);
--   * columns the application always fills are NOT NULL with a neutral default (0 / ''),
--     so that rows written by other programs that omit them still load under strict mode;
--   * dates and times are DATE / DATETIME and stay nullable (no automatic updates);
--   * card numbers and voucher barcodes are UNIQUE: a clash between two workstations is
--     reported as a duplicate key and the writer draws a new number.

SET NAMES utf8mb4;
SET FOREIGN_KEY_CHECKS = 0;

-- ---------------------------------------------------------------- clients

DROP TABLE IF EXISTS `cliente`;
CREATE TABLE `cliente` (
  `id`              INT          NOT NULL,
  `empresa`         INT          NOT NULL,
  `nome`            VARCHAR(80)  NOT NULL DEFAULT '',
  `cpf`             VARCHAR(20)  NULL,
  `dtnasc`          DATE         NULL,
  `sexo`            CHAR(1)      NOT NULL DEFAULT '',
  `email`           VARCHAR(100) NULL,
  `senha`           VARCHAR(35)  NOT NULL DEFAULT '',
  `telefone`        VARCHAR(40)  NULL,
  `carteira`        VARCHAR(60)  NULL,
  `tipo`            INT          NOT NULL DEFAULT 0,
  `razao`           VARCHAR(100) NULL,
  `fantasia`        VARCHAR(100) NULL,
  `ie`              VARCHAR(30)  NULL,
  `cnpj`            VARCHAR(20)  NULL,
  `dthcadastro`     DATETIME     NULL,
  `excluido`        INT          NOT NULL DEFAULT 0,
  `empusuexc`       INT          NULL,
  `usuexc`          INT          NULL,
  `dthexcluido`     DATETIME     NULL,
  `cartaosus`       VARCHAR(45)  NULL,
  `filiacaomaterna` VARCHAR(100) NULL,
  PRIMARY KEY (`id`, `empresa`),
  UNIQUE KEY `ux_cliente_carteira` (`carteira`),
  KEY `ix_cliente_cpf` (`cpf`),
  KEY `ix_cliente_dthcadastro` (`dthcadastro`),
  KEY `ix_cliente_empresa_id` (`empresa`, `id`),
  KEY `ix_cliente_nome` (`nome`)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci;

DROP TABLE IF EXISTS `cendereco`;
CREATE TABLE `cendereco` (
  `id`           INT         NOT NULL,
  `empresa`      INT         NOT NULL,
  `cliente`      INT         NOT NULL,
  `tipo`         INT         NOT NULL DEFAULT 0,
  `cep`          VARCHAR(10) NULL,
  `logradouro`   VARCHAR(80) NOT NULL DEFAULT '',
  `numero`       VARCHAR(15) NOT NULL DEFAULT '',
  `complemento`  VARCHAR(80) NULL,
  `bairro`       VARCHAR(60) NULL,
  `cidade`       VARCHAR(60) NOT NULL DEFAULT '',
  `uf`           CHAR(2)     NOT NULL DEFAULT '',
  `destinatario` VARCHAR(80) NULL,
  PRIMARY KEY (`id`, `empresa`, `cliente`),
  KEY `ix_cendereco_cliente` (`cliente`, `empresa`)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci;

-- ---------------------------------------------------------------- partners and services

DROP TABLE IF EXISTS `parceiro`;
CREATE TABLE `parceiro` (
  `id`            INT          NOT NULL,
  `nome`          VARCHAR(120) NULL,
  `telefone`      VARCHAR(80)  NOT NULL DEFAULT '',
  `fatendimento`  VARCHAR(80)  NULL,
  `especialidade` VARCHAR(100) NULL,
  PRIMARY KEY (`id`),
  KEY `ix_parceiro_nome` (`nome`)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci;

DROP TABLE IF EXISTS `pmedico`;
CREATE TABLE `pmedico` (
  `id`            INT          NOT NULL,
  `parceiro`      INT          NULL,
  `nome`          VARCHAR(255) NULL,
  `especialidade` VARCHAR(100) NULL,
  PRIMARY KEY (`id`),
  KEY `ix_pmedico_parceiro` (`parceiro`)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci;

DROP TABLE IF EXISTS `pendereco`;
CREATE TABLE `pendereco` (
  `id`          INT         NOT NULL,
  `parceiro`    INT         NULL,
  `empresa`     INT         NULL,
  `logradouro`  VARCHAR(80) NULL,
  `numero`      VARCHAR(15) NULL,
  `bairro`      VARCHAR(60) NULL,
  `cidade`      VARCHAR(60) NULL,
  `uf`          VARCHAR(2)  NULL,
  `cep`         VARCHAR(10) NULL,
  `complemento` VARCHAR(80) NULL,
  PRIMARY KEY (`id`),
  KEY `ix_pendereco_parceiro_empresa` (`parceiro`, `empresa`)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci;

DROP TABLE IF EXISTS `pservico`;
CREATE TABLE `pservico` (
  `id`       INT           NOT NULL,
  `parceiro` INT           NULL,
  `servico`  INT           NULL,
  `medico`   INT           NOT NULL DEFAULT 0,
  `valor`    DECIMAL(18,4) NOT NULL DEFAULT 0,
  `comissao` DECIMAL(18,4) NOT NULL DEFAULT 0,
  `status`   INT           NOT NULL DEFAULT 1,
  PRIMARY KEY (`id`),
  KEY `ix_pservico_servico` (`servico`, `status`, `parceiro`, `medico`),
  KEY `ix_pservico_parceiro` (`parceiro`, `medico`, `status`)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci;

DROP TABLE IF EXISTS `servico`;
CREATE TABLE `servico` (
  `id`            INT          NOT NULL,
  `empresa`       INT          NULL,
  `procedimento`  VARCHAR(150) NOT NULL DEFAULT '',
  `descricao`     VARCHAR(150) NOT NULL DEFAULT '',
  `especialidade` INT          NULL,
  `exame`         INT          NULL,
  PRIMARY KEY (`id`),
  KEY `ix_servico_descricao` (`descricao`)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci;

DROP TABLE IF EXISTS `especialidade`;
CREATE TABLE `especialidade` (
  `id`        INT          NOT NULL,
  `empresa`   INT          NOT NULL,
  `nome`      VARCHAR(100) NULL,
  `descricao` TEXT         NULL,
  `termos`    TEXT         NULL,
  PRIMARY KEY (`id`, `empresa`)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci;

DROP TABLE IF EXISTS `exame`;
CREATE TABLE `exame` (
  `id`      INT          NOT NULL,
  `empresa` INT          NOT NULL,
  `nome`    VARCHAR(100) NULL,
  `termos`  TEXT         NULL,
  PRIMARY KEY (`id`, `empresa`)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci;

DROP TABLE IF EXISTS `agenda`;
CREATE TABLE `agenda` (
  `id`         INT      NOT NULL,
  `parceiro`   INT      NOT NULL DEFAULT 0,
  `medico`     INT      NOT NULL DEFAULT 0,
  `medico2`    INT      NULL DEFAULT 0,
  `dthinicial` DATETIME NULL,
  `endereco`   INT      NOT NULL DEFAULT 0,
  `status`     INT      NOT NULL DEFAULT 1,
  PRIMARY KEY (`id`),
  KEY `ix_agenda_parceiro_medico_dth` (`parceiro`, `medico`, `dthinicial`)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci;

-- ---------------------------------------------------------------- vouchers and orders

DROP TABLE IF EXISTS `atendimento`;
CREATE TABLE `atendimento` (
  `id`             INT           NOT NULL,
  `empresa`        INT           NOT NULL,
  `empatendimento` INT           NOT NULL DEFAULT 0,
  `cliente`        INT           NOT NULL DEFAULT 0,
  `empcliente`     INT           NOT NULL DEFAULT 0,
  `agenda`         INT           NOT NULL DEFAULT 0,
  `parceiro`       INT           NOT NULL DEFAULT 0,
  `servico`        INT           NOT NULL DEFAULT 0,
  `valor`          DECIMAL(18,4) NOT NULL DEFAULT 0,
  `comissao`       DECIMAL(18,4) NOT NULL DEFAULT 0,
  `total`          DECIMAL(18,4) NOT NULL DEFAULT 0,
  `observacao`     LONGTEXT      NULL,
  `status`         INT           NOT NULL DEFAULT 0,
  `codbarras`      VARCHAR(60)   NULL,
  `dthcadastro`    DATETIME      NULL,
  `usucad`         INT           NOT NULL DEFAULT 0,
  PRIMARY KEY (`id`, `empresa`),
  UNIQUE KEY `ux_atendimento_codbarras` (`codbarras`),
  KEY `ix_atendimento_dthcadastro` (`dthcadastro`),
  KEY `ix_atendimento_cliente` (`cliente`, `empcliente`),
  KEY `ix_atendimento_usucad` (`empresa`, `usucad`, `dthcadastro`),
  KEY `ix_atendimento_parceiro` (`parceiro`, `dthcadastro`),
  KEY `ix_atendimento_empresa_id` (`empresa`, `id`)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci;

DROP TABLE IF EXISTS `iatendimento`;
CREATE TABLE `iatendimento` (
  `id`             INT           NOT NULL,
  `atendimento`    INT           NOT NULL,
  `empresa`        INT           NOT NULL,
  `empatendimento` INT           NOT NULL DEFAULT 0,
  `agenda`         INT           NOT NULL DEFAULT 0,
  `parceiro`       INT           NOT NULL DEFAULT 0,
  `medico`         INT           NOT NULL DEFAULT 0,
  `medico2`        INT           NOT NULL DEFAULT 0,
  `servico`        INT           NOT NULL DEFAULT 0,
  `valor`          DECIMAL(18,4) NOT NULL DEFAULT 0,
  `comissao`       DECIMAL(18,4) NOT NULL DEFAULT 0,
  `total`          DECIMAL(18,4) NOT NULL DEFAULT 0,
  PRIMARY KEY (`id`, `atendimento`, `empresa`),
  KEY `ix_iatendimento_agenda` (`agenda`),
  KEY `ix_iatendimento_ranking` (`parceiro`, `medico`, `atendimento`, `empresa`, `empatendimento`),
  KEY `ix_iatendimento_atendimento` (`atendimento`, `empresa`, `empatendimento`)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci;

DROP TABLE IF EXISTS `pedido`;
CREATE TABLE `pedido` (
  `id`          INT           NOT NULL,
  `empresa`     INT           NOT NULL,
  `emppedido`   INT           NOT NULL DEFAULT 0,
  `cliente`     INT           NULL,
  `empcliente`  INT           NULL,
  `agenda`      INT           NULL,
  `parceiro`    INT           NULL,
  `servico`     INT           NULL,
  `endereco`    INT           NULL,
  `dthinicial`  DATETIME      NULL,
  `observacao`  LONGTEXT      NOT NULL DEFAULT '',
  `dthcadastro` DATETIME      NULL,
  `status`      INT           NULL DEFAULT 0,
  `token`       VARCHAR(255)  NULL,
  `payerid`     INT           NULL,
  `idtransacao` INT           NULL,
  `totalpago`   DECIMAL(18,4) NULL,
  `codbarras`   VARCHAR(60)   NULL,
  PRIMARY KEY (`id`, `empresa`),
  KEY `ix_pedido_lista` (`empresa`, `emppedido`, `status`, `dthcadastro`)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci;

-- ---------------------------------------------------------------- payment and cash

DROP TABLE IF EXISTS `planopag`;
CREATE TABLE `planopag` (
  `id`         INT           NOT NULL,
  `empresa`    INT           NOT NULL,
  `nome`       VARCHAR(60)   NOT NULL DEFAULT '',
  `acrescimop` DOUBLE        NULL DEFAULT 0,
  `acrescimov` DECIMAL(18,4) NULL DEFAULT 0,
  PRIMARY KEY (`id`, `empresa`)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci;

DROP TABLE IF EXISTS `pplanopag`;
CREATE TABLE `pplanopag` (
  `id`        INT NOT NULL,
  `plano`     INT NULL,
  `empresa`   INT NOT NULL,
  `intervalo` INT NULL DEFAULT 0,
  PRIMARY KEY (`id`, `empresa`),
  KEY `ix_pplanopag_plano` (`plano`, `empresa`)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci;

DROP TABLE IF EXISTS `receber`;
CREATE TABLE `receber` (
  `id`         INT           NOT NULL,
  `empresa`    INT           NOT NULL,
  `lancamento` VARCHAR(255)  NULL,
  `cliente`    INT           NULL,
  `empcliente` INT           NULL,
  `tipo`       INT           NULL DEFAULT 0,
  `plano`      INT           NULL,
  `parcela`    INT           NULL,
  `dtlanc`     DATETIME      NULL,
  `dtvenc`     DATETIME      NULL,
  `valor`      DECIMAL(18,4) NULL DEFAULT 0,
  `recebido`   INT           NULL DEFAULT 0,
  `historico`  VARCHAR(255)  NULL,
  PRIMARY KEY (`id`, `empresa`),
  KEY `ix_receber_lancamento` (`empresa`, `lancamento`),
  KEY `ix_receber_empresa_id` (`empresa`, `id`)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci;

DROP TABLE IF EXISTS `caixas`;
CREATE TABLE `caixas` (
  `id`             INT      NOT NULL,
  `empresa`        INT      NOT NULL,
  `usuario`        INT      NOT NULL DEFAULT 0,
  `dthabertura`    DATETIME NULL,
  `dthfechamento`  DATETIME NULL,
  `status`         INT      NOT NULL DEFAULT 0,
  `observacao`     LONGTEXT NULL,
  PRIMARY KEY (`id`, `empresa`),
  KEY `ix_caixas_usuario` (`empresa`, `usuario`, `status`)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci;

DROP TABLE IF EXISTS `fluxocaixa`;
CREATE TABLE `fluxocaixa` (
  `id`         INT           NOT NULL,
  `empresa`    INT           NOT NULL,
  `tpcaixa`    INT           NOT NULL DEFAULT 1,
  `caixa`      INT           NOT NULL DEFAULT 0,
  `dthlanc`    DATETIME      NULL,
  `lancamento` VARCHAR(80)   NULL,
  `historico`  VARCHAR(50)   NULL,
  `tipo`       VARCHAR(1)    NOT NULL DEFAULT 'C',
  `valor`      DECIMAL(18,4) NOT NULL DEFAULT 0,
  `tiplanc`    INT           NULL DEFAULT 0,
  PRIMARY KEY (`id`, `empresa`),
  KEY `ix_fluxocaixa_saldo` (`empresa`, `caixa`, `tpcaixa`, `tipo`, `valor`),
  KEY `ix_fluxocaixa_empresa_id` (`empresa`, `id`)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci;

-- ---------------------------------------------------------------- companies and users

DROP TABLE IF EXISTS `empresa`;
CREATE TABLE `empresa` (
  `id`   INT          NOT NULL,
  `nome` VARCHAR(100) NULL,
  PRIMARY KEY (`id`)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci;

DROP TABLE IF EXISTS `login`;
CREATE TABLE `login` (
  `id`      INT          NOT NULL,
  `empresa` INT          NULL,
  `nome`    VARCHAR(100) NULL,
  `login`   VARCHAR(255) NULL,
  `email`   VARCHAR(255) NULL,
  `senha`   VARCHAR(255) NULL,
  PRIMARY KEY (`id`),
  KEY `ix_login_login` (`login`)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci;

-- ---------------------------------------------------------------- quotes

DROP TABLE IF EXISTS `orcamento`;
CREATE TABLE `orcamento` (
  `id`         INT          NOT NULL,
  `empresa`    INT          NOT NULL,
  `carteira`   VARCHAR(60)  NULL,
  `observacao` VARCHAR(120) NULL,
  `usuario`    INT          NOT NULL DEFAULT 0,
  `dthcad`     DATETIME     NULL,
  PRIMARY KEY (`id`, `empresa`),
  KEY `ix_orcamento_carteira` (`carteira`),
  KEY `ix_orcamento_lista` (`empresa`, `dthcad`),
  KEY `ix_orcamento_dthcad` (`dthcad`)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci;

DROP TABLE IF EXISTS `iorcamento`;
CREATE TABLE `iorcamento` (
  `id`        INT NOT NULL,
  `empresa`   INT NOT NULL,
  `orcamento` INT NOT NULL,
  `servico`   INT NOT NULL DEFAULT 0,
  PRIMARY KEY (`id`, `empresa`, `orcamento`),
  KEY `ix_iorcamento_orcamento` (`orcamento`, `empresa`)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci;

-- ---------------------------------------------------------------- clinic care

DROP TABLE IF EXISTS `climed`;
CREATE TABLE `climed` (
  `id`         INT           NOT NULL,
  `empresa`    INT           NOT NULL,
  `parceiro`   INT           NOT NULL DEFAULT 71,
  `cliente`    INT           NOT NULL DEFAULT 0,
  `empcliente` INT           NOT NULL DEFAULT 0,
  `tipo`       INT           NOT NULL DEFAULT 0,
  `dtint`      DATETIME      NULL,
  `dtalta`     DATETIME      NULL,
  `total`      DECIMAL(18,4) NULL DEFAULT 0,
  `codbarras`  VARCHAR(60)   NULL,
  `observacao` LONGTEXT      NULL,
  `medico`     INT           NULL,
  `medico2`    INT           NULL,
  PRIMARY KEY (`id`, `empresa`),
  KEY `ix_climed_cliente` (`cliente`, `empcliente`),
  KEY `ix_climed_codbarras` (`codbarras`)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci;

DROP TABLE IF EXISTS `clicir`;
CREATE TABLE `clicir` (
  `id`         INT           NOT NULL,
  `empresa`    INT           NOT NULL,
  `parceiro`   INT           NOT NULL DEFAULT 71,
  `cliente`    INT           NOT NULL DEFAULT 0,
  `empcliente` INT           NOT NULL DEFAULT 0,
  `tipo`       INT           NOT NULL DEFAULT 0,
  `dtint`      DATETIME      NULL,
  `dtalta`     DATETIME      NULL,
  `total`      DECIMAL(18,4) NULL DEFAULT 0,
  `codbarras`  VARCHAR(60)   NULL,
  `observacao` LONGTEXT      NULL,
  `medico`     INT           NULL,
  `medico2`    INT           NULL,
  `servico`    INT           NULL,
  PRIMARY KEY (`id`, `empresa`),
  KEY `ix_clicir_cliente` (`cliente`, `empcliente`),
  KEY `ix_clicir_codbarras` (`codbarras`)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci;

DROP TABLE IF EXISTS `iclimed`;
CREATE TABLE `iclimed` (
  `id`        INT           NOT NULL,
  `climed`    INT           NOT NULL,
  `empresa`   INT           NOT NULL,
  `tipo`      INT           NOT NULL DEFAULT 0,
  `descricao` VARCHAR(60)   NULL,
  `medico`    INT           NULL,
  `medico2`   INT           NULL,
  `servico`   INT           NULL,
  `valor`     DECIMAL(18,4) NOT NULL DEFAULT 0,
  PRIMARY KEY (`id`, `climed`, `empresa`),
  KEY `ix_iclimed_climed` (`climed`, `empresa`)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci;

DROP TABLE IF EXISTS `iclicir`;
CREATE TABLE `iclicir` (
  `id`        INT           NOT NULL,
  `clicir`    INT           NOT NULL,
  `empresa`   INT           NOT NULL,
  `tipo`      INT           NOT NULL DEFAULT 0,
  `descricao` VARCHAR(60)   NULL,
  `medico`    INT           NULL,
  `medico2`   INT           NULL,
  `valor`     DECIMAL(18,4) NOT NULL DEFAULT 0,
  PRIMARY KEY (`id`, `clicir`, `empresa`),
  KEY `ix_iclicir_clicir` (`clicir`, `empresa`)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci;

DROP TABLE IF EXISTS `finternamento`;
CREATE TABLE `finternamento` (
  `id`             INT          NOT NULL,
  `empresa`        INT          NOT NULL,
  `nome`           VARCHAR(255) NOT NULL DEFAULT '',
  `categoria`      VARCHAR(35)  NULL,
  `dtnasc`         DATE         NULL,
  `rgcpf`          VARCHAR(35)  NULL,
  `profissao`      VARCHAR(60)  NULL,
  `prontuario`     VARCHAR(40)  NULL,
  `telefone`       VARCHAR(35)  NULL,
  `sexo`           VARCHAR(1)   NULL,
  `estcivil`       VARCHAR(35)  NULL,
  `endereco`       VARCHAR(160) NULL,
  `bairro`         VARCHAR(60)  NULL,
  `cidade`         VARCHAR(80)  NULL,
  `cep`            VARCHAR(15)  NULL,
  `nomeresp`       VARCHAR(255) NULL,
  `enderecoresp`   VARCHAR(160) NULL,
  `telefoneresp`   VARCHAR(35)  NULL,
  `dthadmissao`    DATETIME     NULL,
  `dthalta`        DATETIME     NULL,
  `medicoadmissao` VARCHAR(100) NULL,
  `medicoalta`     VARCHAR(100) NULL,
  `diagprovisorio` VARCHAR(255) NULL,
  `diagdefinitivo` VARCHAR(255) NULL,
  `histclinica`    LONGTEXT     NULL,
  `empcad`         INT          NOT NULL DEFAULT 0,
  `usucad`         INT          NOT NULL DEFAULT 0,
  `dthcad`         DATETIME     NULL,
  `empalt`         INT          NULL,
  `usualt`         INT          NULL,
  `dthalt`         DATETIME     NULL,
  `cartaosus`      VARCHAR(45)  NULL,
  PRIMARY KEY (`id`, `empresa`),
  UNIQUE KEY `ux_finternamento_id` (`id`)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci;

DROP TABLE IF EXISTS `pmedica`;
CREATE TABLE `pmedica` (
  `id`          INT          NOT NULL,
  `empresa`     INT          NOT NULL,
  `nome`        VARCHAR(255) NOT NULL DEFAULT '',
  `categoria`   VARCHAR(35)  NULL,
  `prontuario`  VARCHAR(40)  NULL,
  `leito`       VARCHAR(40)  NULL,
  `dthadmissao` DATETIME     NULL,
  `empcad`      INT          NOT NULL DEFAULT 0,
  `usucad`      INT          NOT NULL DEFAULT 0,
  `dthcad`      DATETIME     NULL,
  `empalt`      INT          NULL,
  `usualt`      INT          NULL,
  `dthalt`      DATETIME     NULL,
  PRIMARY KEY (`id`, `empresa`),
  UNIQUE KEY `ux_pmedica_id` (`id`)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci;

DROP TABLE IF EXISTS `itpmedica`;
CREATE TABLE `itpmedica` (
  `id`           INT          NOT NULL,
  `empresa`      INT          NOT NULL,
  `pmedica`      INT          NOT NULL,
  `dthmedicacao` DATETIME     NULL,
  `prescricao`   VARCHAR(255) NOT NULL DEFAULT '',
  `empcad`       INT          NOT NULL DEFAULT 0,
  `usucad`       INT          NOT NULL DEFAULT 0,
  `dthcad`       DATETIME     NULL,
  `empalt`       INT          NULL,
  `usualt`       INT          NULL,
  `dthalt`       DATETIME     NULL,
  PRIMARY KEY (`id`, `empresa`, `pmedica`),
  KEY `ix_itpmedica_pmedica` (`pmedica`, `empresa`)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci;

-- ---------------------------------------------------------------- pharmacy

DROP TABLE IF EXISTS `medicamento`;
CREATE TABLE `medicamento` (
  `id`       INT           NOT NULL,
  `empresa`  INT           NOT NULL,
  `nome`     VARCHAR(80)   NOT NULL DEFAULT '',
  `unmed`    VARCHAR(30)   NULL,
  `lote`     VARCHAR(20)   NULL,
  `validade` DATE          NULL,
  `custo`    DECIMAL(18,4) NOT NULL DEFAULT 0,
  `valor`    DECIMAL(18,4) NOT NULL DEFAULT 0,
  `estoque`  DOUBLE        NOT NULL DEFAULT 0,
  PRIMARY KEY (`id`, `empresa`),
  KEY `ix_medicamento_nome` (`nome`)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci;

DROP TABLE IF EXISTS `smedicamento`;
CREATE TABLE `smedicamento` (
  `id`          INT           NOT NULL,
  `empresa`     INT           NOT NULL,
  `cliente`     INT           NOT NULL DEFAULT 0,
  `empcliente`  INT           NOT NULL DEFAULT 0,
  `medicamento` INT           NOT NULL DEFAULT 0,
  `quantidade`  DOUBLE        NOT NULL DEFAULT 0,
  `empusu`      INT           NOT NULL DEFAULT 0,
  `usuario`     INT           NOT NULL DEFAULT 0,
  `dthsaida`    DATETIME      NULL,
  `lote`        VARCHAR(20)   NULL,
  `validade`    DATE          NULL,
  `custo`       DECIMAL(18,4) NOT NULL DEFAULT 0,
  `valor`       DECIMAL(18,4) NOT NULL DEFAULT 0,
  PRIMARY KEY (`id`, `empresa`),
  KEY `ix_smedicamento_id` (`id`),
  KEY `ix_smedicamento_cliente` (`cliente`, `empcliente`),
  KEY `ix_smedicamento_dthsaida` (`empresa`, `dthsaida`)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci;

-- ---------------------------------------------------------------- system

DROP TABLE IF EXISTS `atualiza`;
CREATE TABLE `atualiza` (
  `empresa`   INT          NOT NULL,
  `versao`    VARCHAR(255) NOT NULL,
  `arquivo`   VARCHAR(255) NULL,
  `link`      VARCHAR(255) NULL,
  `novidades` LONGTEXT     NULL,
  PRIMARY KEY (`empresa`, `versao`)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci;

DROP TABLE IF EXISTS `logsync`;
CREATE TABLE `logsync` (
  `id`     INT      NOT NULL,
  `origem` INT      NOT NULL,
  `sql`    LONGTEXT NOT NULL DEFAULT '',
  `dth`    DATETIME NULL DEFAULT CURRENT_TIMESTAMP,
  PRIMARY KEY (`id`, `origem`),
  KEY `ix_logsync_origem_id` (`origem`, `id`)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci;

-- The journal's turn: one row, locked (SELECT ... FOR UPDATE) at the start of
-- every write transaction and released by the server when it ends, so that
-- journal ids follow the commit order.
DROP TABLE IF EXISTS `logsync_turno`;
CREATE TABLE `logsync_turno` (
  `id` INT NOT NULL,
  PRIMARY KEY (`id`)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci;
INSERT INTO `logsync_turno` (`id`) VALUES (1);

SET FOREIGN_KEY_CHECKS = 1;

-- ---------------------------------------------------------------- cash count at closing

-- The drawer counted when a register period closes: one row per payment plan
-- counted (the cash plan always, every other plan with takings in the period),
-- written in the closing's own transaction. esperado is what the period's
-- entries say, contado what the clerk counted, diferenca = contado - esperado
-- (negative: short). usucad and dthcad: who counted, and the closing's time.
DROP TABLE IF EXISTS `caixacontagem`;
CREATE TABLE `caixacontagem` (
  `empresa`   INT           NOT NULL,
  `caixa`     INT           NOT NULL,
  `plano`     INT           NOT NULL,
  `esperado`  DECIMAL(18,4) NOT NULL DEFAULT 0,
  `contado`   DECIMAL(18,4) NOT NULL DEFAULT 0,
  `diferenca` DECIMAL(18,4) NOT NULL DEFAULT 0,
  `usucad`    INT           NOT NULL DEFAULT 0,
  `dthcad`    DATETIME      NULL,
  PRIMARY KEY (`empresa`, `caixa`, `plano`)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci;

-- ---------------------------------------------------------------- name search index
-- The words of three or more characters of every client's name (blank
-- separated) and the three-letter pieces of every such word. A search word of
-- three letters or more lies inside one word of the name, so the clients whose
-- name contains it are found through the words holding one of its pieces,
-- without reading every name. Kept by the triggers below on every write to
-- cliente, whoever sends it (the counter, a replayed journal, the central
-- system); db/indice-nomes.sql builds it for clients already stored. Words are
-- compared under the table's collation, as the name search compares names.

DROP TABLE IF EXISTS `cliente_palavra`;
CREATE TABLE `cliente_palavra` (
  `palavra` VARCHAR(80) NOT NULL,
  `id`      INT         NOT NULL,
  `empresa` INT         NOT NULL,
  PRIMARY KEY (`palavra`, `id`, `empresa`),
  KEY `ix_cliente_palavra_cliente` (`id`, `empresa`)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci;

DROP TABLE IF EXISTS `palavra_trigrama`;
CREATE TABLE `palavra_trigrama` (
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
CREATE TRIGGER `cliente_ai_palavras` AFTER INSERT ON `cliente` FOR EACH ROW
  INSERT IGNORE INTO cliente_palavra (palavra, id, empresa)
  SELECT w.palavra, NEW.id, NEW.empresa FROM (
    SELECT substring_index(substring_index(NEW.nome, ' ', s.seq), ' ', -1) AS palavra FROM seq_1_to_80 s
    WHERE s.seq <= char_length(NEW.nome) - char_length(replace(NEW.nome, ' ', '')) + 1) w
  WHERE char_length(w.palavra) >= 3;

CREATE TRIGGER `cliente_ai_trigramas` AFTER INSERT ON `cliente` FOR EACH ROW FOLLOWS `cliente_ai_palavras`
  INSERT IGNORE INTO palavra_trigrama (trigrama, palavra)
  SELECT substring(w.palavra, s.seq, 3), w.palavra
  FROM cliente_palavra w JOIN seq_1_to_78 s ON s.seq <= char_length(w.palavra) - 2
  WHERE w.id = NEW.id AND w.empresa = NEW.empresa;

CREATE TRIGGER `cliente_au_palavras_antigas` AFTER UPDATE ON `cliente` FOR EACH ROW
  DELETE FROM cliente_palavra WHERE id = OLD.id AND empresa = OLD.empresa
    AND NOT (BINARY OLD.nome <=> BINARY NEW.nome AND OLD.id = NEW.id AND OLD.empresa = NEW.empresa);

CREATE TRIGGER `cliente_au_palavras` AFTER UPDATE ON `cliente` FOR EACH ROW FOLLOWS `cliente_au_palavras_antigas`
  INSERT IGNORE INTO cliente_palavra (palavra, id, empresa)
  SELECT w.palavra, NEW.id, NEW.empresa FROM (
    SELECT substring_index(substring_index(NEW.nome, ' ', s.seq), ' ', -1) AS palavra FROM seq_1_to_80 s
    WHERE s.seq <= char_length(NEW.nome) - char_length(replace(NEW.nome, ' ', '')) + 1) w
  WHERE char_length(w.palavra) >= 3
    AND NOT (BINARY OLD.nome <=> BINARY NEW.nome AND OLD.id = NEW.id AND OLD.empresa = NEW.empresa);

CREATE TRIGGER `cliente_au_trigramas` AFTER UPDATE ON `cliente` FOR EACH ROW FOLLOWS `cliente_au_palavras`
  INSERT IGNORE INTO palavra_trigrama (trigrama, palavra)
  SELECT substring(w.palavra, s.seq, 3), w.palavra
  FROM cliente_palavra w JOIN seq_1_to_78 s ON s.seq <= char_length(w.palavra) - 2
  WHERE w.id = NEW.id AND w.empresa = NEW.empresa
    AND NOT (BINARY OLD.nome <=> BINARY NEW.nome AND OLD.id = NEW.id AND OLD.empresa = NEW.empresa);

CREATE TRIGGER `cliente_ad_palavras` AFTER DELETE ON `cliente` FOR EACH ROW
  DELETE FROM cliente_palavra WHERE id = OLD.id AND empresa = OLD.empresa;

-- ---------------------------------------------------------------- upgrades

-- The upgrade steps (db/upgrades/) this database has: a database made from this
-- file has them all. A new step's row is added here with its file.
DROP TABLE IF EXISTS `schema_upgrade`;
CREATE TABLE `schema_upgrade` (
  `step`    INT          NOT NULL,
  `name`    VARCHAR(120) NOT NULL DEFAULT '',
  `applied` DATETIME     NULL DEFAULT CURRENT_TIMESTAMP,
  PRIMARY KEY (`step`)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci;
INSERT INTO `schema_upgrade` (`step`, `name`) VALUES
  (1, '0001-chaves-primarias'),
  (2, '0002-chaves-unicas'),
  (3, '0003-indices'),
  (4, '0004-contagem-caixa'),
  (5, '0005-indice-nomes'),
  (6, '0006-turno-journal');
