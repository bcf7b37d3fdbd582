-- The drawer counted when a register period closes, one row per payment plan.

CREATE TABLE IF NOT EXISTS `caixacontagem` (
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
